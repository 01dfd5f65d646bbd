#pragma once
// RigidBody: makes its object move with the 2D physics. The object's world position and rotation follow
// the body after every physics step; moving the object from game code moves (teleports) the body.
// Colliders on the object and on its children (down to the next RigidBody) are the body's shape.
//
// The public fields may be written directly; the world applies a change before the next step for a body
// that is simulated and shown. Switch a body on with setSimulated(true): a body that is off is not watched.
#include <memory>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics_types.h"

namespace cr {

namespace physics {
struct BodyRecord;
class WorldKey;  // only the world makes one
}  // namespace physics

class RigidBody : public Component {
public:
    BodyType bodyType = BodyType::Dynamic;
    float mass = 1;            // kg; the colliders' shapes spread it (see useAutoMass)
    bool useAutoMass = false;  // true: the mass is the colliders' area times their density instead
    float gravityScale = 1;
    float linearDrag = 0;      // per second, slows the body's travel
    float angularDrag = 0.05f;
    bool simulated = true;     // false: keeps its place and takes part in no contact
    bool continuous = false;   // continuous collision against moving bodies too (the car); always on vs the ground
    bool interpolate = false;  // shown between physics steps at an interpolated pose (no judder at 60 fps)
    BodyConstraints constraints = BodyConstraints::None;

    RigidBody();
    ~RigidBody() override;

    // --- motion ---
    Vec2 velocity() const;
    void setVelocity(Vec2 velocity);
    float angularVelocity() const;  // deg/s, counter-clockwise positive
    void setAngularVelocity(float degPerSec);
    // The body's true pose (the object may show an interpolated one between steps).
    Vec2 position() const;
    float rotation() const;  // degrees

    // --- settings (each also updates the field) ---
    void setBodyType(BodyType type);
    void setMass(float kg);
    void setGravityScale(float scale);
    void setLinearDrag(float drag);
    void setAngularDrag(float drag);
    void setConstraints(BodyConstraints constraints);
    bool isSimulated() const { return simulated; }
    void setSimulated(bool on);
    void setContinuous(bool on);
    void setInterpolate(bool on);
    bool isAwake() const;

    // --- forces: continuous, acting during the next physics step ---
    void addForce(Vec2 worldForce);
    void addRelativeForce(Vec2 localForce);  // in the body's own frame
    void addTorque(float torque);            // N·m, counter-clockwise positive
    void addForceAtPosition(Vec2 worldForce, Vec2 worldPoint);
    void addImpulse(Vec2 worldImpulse);      // an instant change of momentum at the centre of mass

    float getMass() const;
    Vec2 worldCenterOfMass() const;

    // --- platform ---
    void onCreate() override;
    void onLiveChanged(bool live) override;
    void onDestroy() override;
    physics::BodyRecord* record() const { return record_.get(); }
    // The world hands the body its record when it makes the body and takes it back when it ends it; a body
    // made later starts with the velocities set before it existed (rad/s for the turn).
    void attachRecord(std::unique_ptr<physics::BodyRecord> record, const physics::WorldKey&);
    void detachRecord(const physics::WorldKey&);
    Vec2 pendingVelocity() const { return pendingVelocity_; }
    float pendingAngularVelocity() const { return pendingAngularVelocity_; }

private:

    std::unique_ptr<physics::BodyRecord> record_;
    Vec2 pendingVelocity_{};       // set before the body exists
    float pendingAngularVelocity_ = 0;  // rad/s
};

}  // namespace cr
