/*
 * Builds the alien's sounds and hinges at start, freezes it, then lets the car's position and the
 * state of the hinges drive it. `HJ` decides over life: an empty entry, left by a break or by
 * takeShot, makes onFrame clear `check` and call limp. A collision does the same directly, while
 * Cutter goes limp without touching `check`. onStart has to fill `HJ` before it asks whether the
 * alien may wait for the car.
 */
#include "actors/alien_0.h"

#include <string>

#include "actors/actor_kit.h"
#include "actors/proximity_watch.h"
#include "level/names.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/render/animator.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/registry.h"

namespace game {

namespace {
constexpr char kWhat[] = "walking alien";
}  // namespace

void Alien_0::onStart() {
    makeSounds();
    Player = ProximityWatch::carFor(*this, kWhat);
    auto* own = object().getComponent<cr::RigidBody>();
    if (!own) runtime().log().write("error: walking alien '" + object().name() + "' has no rigid body");
    rb = object().refTo(own);
    if (rb) rb->setConstraints(cr::BodyConstraints::FreezeRotation);  // upright while alive
    hingeParts();
    hingeMove();
    // 600 deg/s is 600 / 360, about 1.7 turns of the walking body per second.
    motorspeed = cr::JointMotor{kWalkSpeed, kWalkTorque};
    if (HJMove) HJMove->setMotor(motorspeed);
    simulate(false, true);  // hangs where the scene put it until the car comes near
    // Frozen and whole, it has nothing to do each frame until the car comes near.
    if (!anyJointEmpty()) CarReach::waitFor(*this, Player, Distance);
}

// With a gap in `HJ` onStart skips the wait, leaving the gap to the break check in onFrame. The
// whole list counts, not just the five entries hingeParts fills.
bool Alien_0::anyJointEmpty() const {
    for (const auto& joint : HJ)
        if (!joint) return true;
    return false;
}

void Alien_0::makeSounds() {
    Murder = kit::addSound(*this, kit::pickKillClip(*this, Kill, kWhat), SFX);
    Shot_Souse = kit::addSound(*this, Shot, SFX);
}

void Alien_0::hingeParts() {
    if (HJ.size() < kHingedParts) HJ.resize(kHingedParts);
    for (int i = 0; i < kHingedParts; ++i) {
        cr::RigidBody* part = i < static_cast<int>(PartBody.size()) ? kit::bodyOf(PartBody[i]) : nullptr;
        if (!part) {
            runtime().log().write("error: walking alien '" + object().name() + "': part " + std::to_string(i) +
                                  " is missing or has no rigid body");
            continue;
        }
        auto* joint = object().addComponent<cr::HingeJoint>();
        joint->setConnectedBody(part);
        joint->setAutoConfigureConnectedAnchor(true);
        // The position relative to the part's parent serves as anchor on the torso, so the hinge
        // meets the part's origin only if the part is a direct child of the alien.
        const auto at = PartBody[i]->localPosition();
        joint->setAnchor({at.x, at.y});
        joint->setBreakForce(ForceJoint);
        joint->setUseMotor(true);  // speed 0 with the default torque holds the pose
        HJ[i] = object().refTo(joint);
    }
}

// This hinge gets no break force and stays out of `HJ`, so the break check does not look at it.
void Alien_0::hingeMove() {
    cr::RigidBody* wheel = kit::bodyOf(Move);
    if (!wheel) {
        runtime().log().write("error: walking alien '" + object().name() + "' has no walking body with a rigid body");
        return;
    }
    auto* joint = object().addComponent<cr::HingeJoint>();
    joint->setConnectedBody(wheel);
    joint->setAutoConfigureConnectedAnchor(true);
    const auto at = Move->localPosition();
    joint->setAnchor({at.x, at.y});
    joint->setUseMotor(true);
    HJMove = object().refTo(joint);
}

// The first empty joint clears `check`, which ends the loop on its next pass, so several joints
// broken in one frame still cause one limp.
void Alien_0::onFrame() {
    for (const auto& joint : HJ) {
        if (!check) break;
        if (joint) continue;
        check = false;
        putOnLayer(layers::kDeadAlien);
        limp();
    }
    const auto reach = CarReach::follow(Player, object().position().x, Distance, kLeftBehind, CheckPlayer, Destory);
    if (reach.woke) {
        simulate(true, true);
        setAnimator(true);
    }
    if (reach.leftBehind) {
        simulate(false, false);
        setAnimator(false);
    }
}

// Layer and kill sound follow each contact, even after death; only limp is held back by `check`.
// The ground test comes last so that the debris layer replaces the dead-alien layer set above.
void Alien_0::onCollisionBegin(const cr::Contact& contact) {
    putOnLayer(layers::kDeadAlien);
    if (Murder) Murder->play();
    if (check) {
        check = false;
        limp();
    }
    if (contact.other && contact.other->compareTag(tags::kLand)) putOnLayer(layers::kDebris);
}

void Alien_0::onTriggerBegin(cr::GameObject& other) {
    if (checkTrigger && other.compareTag(tags::kCutter)) startSequence(Cutter());
    if (!other.compareTag(tags::kWeapon) || !Player) return;
    if (auto* gun = Player->getComponent<Magazine>()) takeShot(*gun);
}

bool Alien_0::takeShot(Magazine& gun) {
    // spendBullet stands last, so a dead alien or one whose first joint is already cleared costs
    // no bullet. A second hit before the next onFrame returns false here.
    if (!check || HJ.empty() || !HJ[0] || !gun.spendBullet()) return false;
    HJ[0].reset();  // the joint stays; the next break check kills
    if (Shot_Souse) Shot_Souse->play();
    return true;
}

cr::Sequence Alien_0::Cutter() {
    // Cleared before the wait, so another touch of the cutter starts no second sequence.
    checkTrigger = false;
    putOnLayer(layers::kDeadAlien);
    limp();
    co_await cr::WaitSeconds{kit::kCutSettleSeconds};
    putOnLayer(layers::kDebris);
}

void Alien_0::limp() {
    std::vector<cr::HingeJoint*> motors;
    for (const auto& joint : HJ) motors.push_back(joint.get());
    kit::goLimp(*this, Move, rb, motors);
}

void Alien_0::putOnLayer(int layer) {
    object().setLayer(layer);
    kit::putOnLayer(PartBody, layer);
}

// With `withMove` false the walking body keeps its present state, as when the car leaves the alien
// behind.
void Alien_0::simulate(bool on, bool withMove) {
    if (rb) rb->setSimulated(on);
    if (withMove) kit::setSimulated({&Move, 1}, on);
    kit::setSimulated(PartBody, on);
}

void Alien_0::setAnimator(bool on) {
    if (auto* animator = object().getComponent<cr::Animator>()) animator->setEnabled(on);
}

void Alien_0::describe(cr::Registry& registry) {
    registry.add<Alien_0>("Alien_0")
        .readOnly("Player", &Alien_0::Player)
        .field("PartBody", &Alien_0::PartBody)
        .field("HJ", &Alien_0::HJ)
        .field("Distance", &Alien_0::Distance)
        .readOnly("CheckPlayer", &Alien_0::CheckPlayer)
        .readOnly("Destory", &Alien_0::Destory)
        .readOnly("rb", &Alien_0::rb)
        .field("Move", &Alien_0::Move)
        .readOnly("HJMove", &Alien_0::HJMove)
        .readOnly("motorspeed", &Alien_0::motorspeed)
        .field("Kill", &Alien_0::Kill)
        .field("SFX", &Alien_0::SFX)
        .readOnly("Murder", &Alien_0::Murder)
        .readOnly("check", &Alien_0::check)
        .readOnly("checkTrigger", &Alien_0::checkTrigger)
        .field("ForceJoint", &Alien_0::ForceJoint)
        .field("Bullet", &Alien_0::Bullet)
        .field("Shot", &Alien_0::Shot)
        .readOnly("Shot_Souse", &Alien_0::Shot_Souse);
}

}  // namespace game
