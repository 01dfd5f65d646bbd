#pragma once
// AlienState: what both aliens fill in themselves as they live and die: the car they follow, their torso and
// walking hinge, their two sounds and whether they are alive and cut. The aliens' own code writes it; everyone
// else reads it through the accessors (reports read the same fields through each alien's description).
#include "platform/audio/audio_source.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigid_body.h"
#include "platform/ref.h"

namespace game {

class AlienState {
public:
    const cr::ObjectRef& car() const { return Player; }
    const cr::Ref<cr::RigidBody>& torso() const { return rb; }
    const cr::Ref<cr::HingeJoint>& walkHinge() const { return HJMove; }
    const cr::JointMotor& walkMotor() const { return motorspeed; }
    const cr::Ref<cr::AudioSource>& killSound() const { return Murder; }
    const cr::Ref<cr::AudioSource>& shotSound() const { return Shot_Souse; }
    bool alive() const { return check; }
    bool wasCut() const { return !checkTrigger; }  // the cutter has struck (it does not kill by itself)

protected:
    AlienState() = default;
    ~AlienState() = default;

    cr::ObjectRef Player;  // the car, found by tag
    cr::Ref<cr::RigidBody> rb;
    cr::Ref<cr::HingeJoint> HJMove;  // the walking body's hinge
    cr::JointMotor motorspeed{0, 0};
    cr::Ref<cr::AudioSource> Murder;      // plays the kill clip drawn at start-up
    cr::Ref<cr::AudioSource> Shot_Souse;  // plays Shot when the gun hits
    bool check = true;                    // alive
    bool checkTrigger = true;             // the cutter has not struck yet
};

}  // namespace game
