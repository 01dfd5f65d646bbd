#pragma once
// Alien_1: the ragdoll soldier alien. Five named limbs are hinged to its body at fixed points on the torso,
// a motor-driven wheel `Move` walks it towards the car from the moment it exists. A strike on its body, a
// broken limb joint or the car's cutter kills it: it goes limp and falls apart, and its parts move to the
// dead-alien and debris layers. Once the car is `MaxDist` past it, its whole group leaves the scene.
#include <array>
#include <vector>

#include "actors/alien_state.h"
#include "actors/targets.h"
#include "platform/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigid_body.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

namespace game {

class Alien_1 : public cr::Component, public Cuttable, public Blastable, public AlienState {
public:
    // The type as scenes name it, with its fields.
    static void describe(cr::Registry& registry);

    // --- set in the scene ---
    float MaxDist = 15;    // how far the car may get past before the group is removed
    cr::ObjectRef head;
    cr::ObjectRef elbow_R;
    cr::ObjectRef elbow_L;
    cr::ObjectRef thigh_L;
    cr::ObjectRef thigh_R;
    cr::ObjectRef Move;  // the walking wheel
    std::vector<cr::AudioClipName> Kill;
    cr::MixerGroupName SFX{"SFX"};
    float ForceJoint = 300;    // break force of the limb hinges, newtons
    cr::ObjectRef Bullet;      // kept for the scenes; the behaviour does not read it
    cr::AudioClipName Shot;

    void onStart() override;
    void onFrame() override;
    void onCollisionBegin(const cr::Contact& contact) override;
    void onTriggerBegin(cr::GameObject& other) override;
    // The blade whirrs against its body and every part, alive or dead; a blast pushes each of them. The parts
    // answer through a loose part (loose_part.h) each, given at start-up.
    bool bladeSings() const override { return true; }
    void takeBlast(const Blast& blast) override { blast.push(object()); }

    // The cutter's cut: limp and on the dead-alien layer now, among the debris 0.3 s later.
    cr::Sequence Cutter();

    // The body and every part whose layer changes together, in a fixed order.
    std::array<cr::ObjectRef, 12> ragdollSet() const;

    // --- what the code fills itself, read only (the same values are in reports; the rest in AlienState) ---
    // The hinges that hold the limbs to the torso.
    const cr::Ref<cr::HingeJoint>& headHinge() const { return HJhead; }
    const cr::Ref<cr::HingeJoint>& rightElbowHinge() const { return HJelbow_R; }
    const cr::Ref<cr::HingeJoint>& leftElbowHinge() const { return HJelbow_L; }
    const cr::Ref<cr::HingeJoint>& rightThighHinge() const { return HJthigh_R; }
    const cr::Ref<cr::HingeJoint>& leftThighHinge() const { return HJthigh_L; }
    // The lower parts of the limbs, found by name under the upper ones.
    const cr::ObjectRef& rightForearm() const { return elbow_R_R; }
    const cr::ObjectRef& leftForearm() const { return elbow_L_L; }
    const cr::ObjectRef& rightShin() const { return thigh_R_R; }
    const cr::ObjectRef& rightBoot() const { return thigh_R_R_R; }
    const cr::ObjectRef& leftShin() const { return thigh_L_L; }
    const cr::ObjectRef& leftBoot() const { return thigh_L_L_L; }

private:
    // --- state the code fills itself (reported, not set from data; the rest in AlienState) ---
    cr::Ref<cr::HingeJoint> HJhead;
    cr::ObjectRef elbow_R_R;  // the lower limbs, found under the upper ones by name
    cr::Ref<cr::HingeJoint> HJelbow_R;
    cr::ObjectRef elbow_L_L;
    cr::Ref<cr::HingeJoint> HJelbow_L;
    cr::ObjectRef thigh_L_L;
    cr::ObjectRef thigh_L_L_L;
    cr::Ref<cr::HingeJoint> HJthigh_L;
    cr::ObjectRef thigh_R_R;
    cr::ObjectRef thigh_R_R_R;
    cr::Ref<cr::HingeJoint> HJthigh_R;

    cr::Ref<cr::HingeJoint> hinge(const cr::ObjectRef& part, cr::Vec2 anchor, bool breaks);
    void setRagdollLayer(int layer);
    void limp();
    bool limbJointGone() const;
};

}  // namespace game
