#pragma once
// Joints between the RigidBody on the joint's own object and `connectedBody`. They may be placed in scenes
// or added during play with addComponent and setters: the physics joint is built before the next step
// (or the first read), once the connected body is set; a joint without a connected body holds nothing.
//
// `anchor` is in the own object's local space; `connectedAnchor` in the connected object's. With
// autoConfigureConnectedAnchor the connected anchor is taken from the current poses when the joint is
// built, so the connected body stays where it is (the field then reads the value used).
// A joint whose reaction force exceeds breakForce (newtons) is removed after the step; every Ref to it
// then reads empty. Fields may be written directly; the world picks a change up before the next step
// while the own body is simulated.
#include <limits>
#include <memory>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics_types.h"
#include "platform/ref.h"

namespace cr {

class RigidBody;

namespace physics {
struct JointRecord;
class WorldKey;  // only the world makes one
}  // namespace physics

// Maximum motor torque of a new hinge joint, N·m: holds the limbs of a light ragdoll (parts of a few kg)
// firmly in their pose with motor speed 0, yet is finite, so a hard strike bends a limb instead of
// passing an unbounded impulse through the whole figure.
constexpr float kDefaultHingeMotorTorque = 1000;

class Joint : public Component {
public:
    Ref<RigidBody> connectedBody;
    Vec2 anchor{};
    Vec2 connectedAnchor{};
    bool autoConfigureConnectedAnchor = true;
    float breakForce = std::numeric_limits<float>::infinity();

    Joint();
    ~Joint() override;

    void setConnectedBody(RigidBody* body);
    void setAnchor(Vec2 anchor);
    void setConnectedAnchor(Vec2 anchor);
    void setAutoConfigureConnectedAnchor(bool on);
    void setBreakForce(float newtons);
    RigidBody* body() const;  // the RigidBody on this joint's own object
    bool isBuilt() const;     // a physics joint exists now (builds a pending one first)
    Vec2 reactionForce() const;  // newtons on the connected body during the last step

    // --- platform ---
    void onCreate() override;
    void onLiveChanged(bool live) override;
    void onDestroy() override;
    physics::JointRecord* record() const { return record_.get(); }
    // The world hands the joint its record when it takes the joint in and ends it when it lets it go.
    void attachRecord(std::unique_ptr<physics::JointRecord> record, const physics::WorldKey&);
    void detachRecord(const physics::WorldKey&);

protected:
    void markForRebuild();
    void motorChanged();  // useMotor, motor or suspension changed: apply to a built joint at once

private:
    std::unique_ptr<physics::JointRecord> record_;
};

// The car's wheel: a hinge that slides along a sprung axis. Sits on the car body; connectedBody = the wheel.
class WheelJoint : public Joint {
public:
    bool useMotor = false;
    JointMotor motor;
    JointSuspension suspension;

    float jointSpeed() const;  // deg/s, wheel relative to body, counter-clockwise positive
    void setUseMotor(bool on);
    void setMotor(JointMotor motor);
    JointMotor getMotor() const { return motor; }
    void setSuspension(JointSuspension suspension);
    JointSuspension getSuspension() const { return suspension; }
};

class HingeJoint : public Joint {
public:
    bool useMotor = false;
    JointMotor motor{0, kDefaultHingeMotorTorque};

    void setUseMotor(bool on);
    void setMotor(JointMotor motor);
    JointMotor getMotor() const { return motor; }
    float jointAngle() const;  // degrees, connected body relative to this one since the joint was built
    float jointSpeed() const;  // deg/s
};

// A weld: holds the connected body in its pose relative to this one.
class FixedJoint : public Joint {};

}  // namespace cr
