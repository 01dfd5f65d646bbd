/*
 * Hinges five limbs and a driven wheel to the torso at start, looks up the lower limbs by name and
 * registers all parts for blade and blast. From then on onFrame watches the limb hinges, and a
 * broken one, like a collision, clears `check` and calls limp once. The cutter goes limp on its
 * own path and leaves `check` alone. Layer changes go through ragdollSet, so body and parts move
 * together. onFrame also removes the group once the car is far enough past.
 */
#include "actors/alien_1.h"

#include <span>

#include "actors/actor_kit.h"
#include "actors/loose_part.h"
#include "actors/proximity_watch.h"
#include "actors/targets.h"
#include "level/names.h"
#include "platform/object.h"
#include "platform/render/animator.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/registry.h"

namespace game {

namespace {
constexpr char kWhat[] = "ragdoll alien";
// The walking drive: 600 deg/s with up to 600 N·m.
constexpr cr::JointMotor kWalkMotor{600, 600};

}  // namespace

// The joint is added before the body is checked, so a part without a rigid body is logged but the
// caller still gets a joint. Without `breaks` no break force is set.
cr::Ref<cr::HingeJoint> Alien_1::hinge(const cr::ObjectRef& part, cr::Vec2 anchor, bool breaks) {
    auto* joint = object().addComponent<cr::HingeJoint>();
    cr::RigidBody* body = part ? part->getComponent<cr::RigidBody>() : nullptr;
    if (!body) runtime().log().write("Alien_1 '" + object().path() + "': a part without a rigid body is not hinged");
    joint->setConnectedBody(body);
    joint->setAutoConfigureConnectedAnchor(true);
    joint->setAnchor(anchor);
    if (breaks) joint->setBreakForce(ForceJoint);
    return object().refTo(joint);
}

void Alien_1::onStart() {
    Murder = kit::addSound(*this, kit::pickKillClip(*this, Kill, kWhat), SFX);
    Shot_Souse = kit::addSound(*this, Shot, SFX);

    Player = ProximityWatch::carFor(*this, kWhat);

    rb = object().refTo(object().getComponent<cr::RigidBody>());
    if (rb) rb->setConstraints(cr::BodyConstraints::FreezeRotation);

    // Anchors on the torso: neck, shoulders, hips, and the walking wheel below.
    HJhead = hinge(head, {0.064f, 0.205f}, true);
    HJelbow_R = hinge(elbow_R, {0.051f, 0.105f}, true);
    HJelbow_L = hinge(elbow_L, {0.071f, 0.102f}, true);
    HJthigh_R = hinge(thigh_R, {0.013f, -0.123f}, true);
    HJthigh_L = hinge(thigh_L, {0.041f, -0.135f}, true);
    // The wheel sits half a unit below the torso's origin. Its hinge is not breakable and does not
    // count in limbJointGone.
    HJMove = hinge(Move, {0, -0.5f}, false);

    // A new hinge's motor (speed 0) holds each limb in its pose.
    for (auto* joint : {HJhead.get(), HJelbow_R.get(), HJelbow_L.get(), HJthigh_R.get(), HJthigh_L.get(), HJMove.get()})
        if (joint) joint->setUseMotor(true);
    // Only the wheel's hinge gets this speed; the limb motors switched on above keep their
    // defaults and just hold the pose.
    motorspeed = kWalkMotor;
    if (HJMove) HJMove->setMotor(motorspeed);

    // The names must match the objects in the scene. Each shin has to be found before its boot,
    // because the boot is looked up under it, and all of them before ragdollSet is read below.
    elbow_R_R = cr::childRef(elbow_R, "Alien_0_1");
    elbow_L_L = cr::childRef(elbow_L, "Alien_0_11");
    thigh_L_L = cr::childRef(thigh_L, "Alien_0_8");
    thigh_L_L_L = cr::childRef(thigh_L_L, "Alien_0_9");
    thigh_R_R = cr::childRef(thigh_R, "Alien_0_3");
    thigh_R_R_R = cr::childRef(thigh_R_R, "Alien_0_4");
    const auto set = ragdollSet();
    LoosePart::markAll(std::span(set).subspan(1));  // every part but the body, which answers itself
}

// One body, one head, two parts for each arm and three for each leg: 1 + 1 + 4 + 6 = 12. The body
// must stay first, since onStart drops entry 0 to mark only the 11 parts.
std::array<cr::ObjectRef, 12> Alien_1::ragdollSet() const {
    return {object().ref(), head, elbow_R, elbow_R_R, elbow_L, elbow_L_L,
            thigh_L, thigh_L_L, thigh_L_L_L, thigh_R, thigh_R_R, thigh_R_R_R};
}

void Alien_1::setRagdollLayer(int layer) {
    const auto set = ragdollSet();
    kit::putOnLayer(set, layer);
}

// The wheel's hinge is missing from the list because goLimp destroys the wheel itself.
void Alien_1::limp() {
    cr::HingeJoint* const motors[] = {HJhead.get(), HJelbow_R.get(), HJelbow_L.get(), HJthigh_R.get(), HJthigh_L.get()};
    kit::goLimp(*this, Move, rb, motors);
    // The limbs' own joints, placed in the scene, hold the forearms and shins.
    for (auto* limb : {elbow_R.get(), elbow_L.get(), thigh_L.get(), thigh_R.get()})
        if (limb)
            if (auto* joint = limb->getComponent<cr::HingeJoint>()) joint->setUseMotor(false);
}

// A broken hinge shows up as an empty reference; nothing else reports the break to this class.
bool Alien_1::limbJointGone() const { return !HJhead || !HJelbow_R || !HJelbow_L || !HJthigh_L || !HJthigh_R; }

void Alien_1::onFrame() {
    if (check && limbJointGone()) {
        setRagdollLayer(layers::kDeadAlien);
        check = false;
        limp();
    }
    if (CarReach::past(Player, object().position().x, MaxDist)) {
        // The parent is destroyed so that everything grouped with the body goes too. Keep this the
        // last step of the frame, as it removes the alien itself.
        cr::GameObject* group = object().parent();
        if (!group) runtime().log().write("Alien_1 '" + object().path() + "': no group above it; removing the body alone");
        scene().destroy(group ? *group : object());
    }
}

// limp runs for the first strike only, while layer and sound follow each contact. The ground test
// must stay below the dead-alien layer, or that layer would replace the debris one.
void Alien_1::onCollisionBegin(const cr::Contact& contact) {
    if (check) {
        check = false;
        limp();
    }
    setRagdollLayer(layers::kDeadAlien);
    if (Murder) Murder->play();
    if (contact.other && contact.other->compareTag(tags::kLand)) setRagdollLayer(layers::kDebris);
}

void Alien_1::onTriggerBegin(cr::GameObject& other) {
    if (checkTrigger && other.compareTag(tags::kCutter)) startSequence(Cutter());
    if (other.compareTag(tags::kWeapon) && check && Player) {
        // The gun spends a bullet on the soldier but does not bring it down.
        auto* gun = Player->getComponent<Magazine>();
        // The order matters: the bullet is spent before the sound is looked at, so a hit without a
        // sound source still costs one. No joint is cleared, so `check` stays set and the next hit
        // costs another.
        if (gun && gun->spendBullet() && Shot_Souse) Shot_Souse->play();
    }
}

cr::Sequence Alien_1::Cutter() {
    setRagdollLayer(layers::kDeadAlien);
    // Set before the wait, so a second touch of the cutter cannot start the sequence again.
    checkTrigger = false;
    limp();
    co_await cr::WaitSeconds{kit::kCutSettleSeconds};
    setRagdollLayer(layers::kDebris);
}

// Entries added with field are set by the scene; readOnly ones are filled by the code. The strings
// are the names scenes use and must survive a renamed member.
void Alien_1::describe(cr::Registry& registry) {
    registry.add<Alien_1>("Alien_1")
        .readOnly("Player", &Alien_1::Player)
        .field("MaxDist", &Alien_1::MaxDist)
        .readOnly("rb", &Alien_1::rb)
        .field("head", &Alien_1::head)
        .readOnly("HJhead", &Alien_1::HJhead)
        .field("elbow_R", &Alien_1::elbow_R)
        .readOnly("elbow_R_R", &Alien_1::elbow_R_R)
        .readOnly("HJelbow_R", &Alien_1::HJelbow_R)
        .field("elbow_L", &Alien_1::elbow_L)
        .readOnly("elbow_L_L", &Alien_1::elbow_L_L)
        .readOnly("HJelbow_L", &Alien_1::HJelbow_L)
        .field("thigh_L", &Alien_1::thigh_L)
        .readOnly("thigh_L_L", &Alien_1::thigh_L_L)
        .readOnly("thigh_L_L_L", &Alien_1::thigh_L_L_L)
        .readOnly("HJthigh_L", &Alien_1::HJthigh_L)
        .field("thigh_R", &Alien_1::thigh_R)
        .readOnly("thigh_R_R", &Alien_1::thigh_R_R)
        .readOnly("thigh_R_R_R", &Alien_1::thigh_R_R_R)
        .readOnly("HJthigh_R", &Alien_1::HJthigh_R)
        .field("Move", &Alien_1::Move)
        .readOnly("HJMove", &Alien_1::HJMove)
        .readOnly("motorspeed", &Alien_1::motorspeed)
        .field("Kill", &Alien_1::Kill)
        .field("SFX", &Alien_1::SFX)
        .readOnly("Murder", &Alien_1::Murder)
        .readOnly("check", &Alien_1::check)
        .readOnly("checkTrigger", &Alien_1::checkTrigger)
        .field("ForceJoint", &Alien_1::ForceJoint)
        .field("Bullet", &Alien_1::Bullet)
        .field("Shot", &Alien_1::Shot)
        .readOnly("Shot_Souse", &Alien_1::Shot_Souse);
}

}  // namespace game
