#include "actors/alien_0.h"

#include <string>

#include "actors/proximity_watch.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/render/animator.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "vehicle/player_move.h"

namespace game {

void Alien_0::onStart() {
    makeSounds();
    if (auto* car = scene().findWithTag("Car")) Player = car->ref();
    else runtime().log().write("warning: walking alien '" + object().name() + "' finds no car; it stays frozen");
    auto* own = object().getComponent<cr::RigidBody>();
    if (!own) runtime().log().write("error: walking alien '" + object().name() + "' has no rigid body");
    rb = object().refTo(own);
    if (rb) rb->setConstraints(cr::BodyConstraints::FreezeRotation);  // upright while alive
    hingeParts();
    hingeMove();
    motorspeed = cr::JointMotor{kWalkSpeed, kWalkTorque};
    if (HJMove) HJMove->setMotor(motorspeed);
    simulate(false, true);  // hangs where the scene put it until the car comes near
    // Frozen and whole, it has nothing to do each frame until the car comes near.
    if (!anyJointEmpty()) ProximityWatch::of(scene()).holdUntil(*this, Player, object().position().x - Distance);
}

bool Alien_0::anyJointEmpty() const {
    for (const auto& joint : HJ)
        if (!joint) return true;
    return false;
}

void Alien_0::makeSounds() {
    auto* murder = object().addComponent<cr::AudioSource>();
    Murder = object().refTo(murder);
    const int n = static_cast<int>(Kill.size());
    if (n >= 2) murder->setClip(Kill[runtime().random().range(1, n)]);
    else runtime().log().write("error: walking alien '" + object().name() + "' needs at least two Kill clips");
    murder->setLoop(false);
    murder->setOutputGroup(SFX);

    auto* shot = object().addComponent<cr::AudioSource>();
    Shot_Souse = object().refTo(shot);
    shot->setClip(Shot);
    shot->setLoop(false);
    shot->setOutputGroup(SFX);
}

cr::RigidBody* Alien_0::bodyOf(const cr::ObjectRef& part) const {
    return part ? part->getComponent<cr::RigidBody>() : nullptr;
}

void Alien_0::hingeParts() {
    if (HJ.size() < kHingedParts) HJ.resize(kHingedParts);
    for (int i = 0; i < kHingedParts; ++i) {
        cr::RigidBody* part = i < static_cast<int>(PartBody.size()) ? bodyOf(PartBody[i]) : nullptr;
        if (!part) {
            runtime().log().write("error: walking alien '" + object().name() + "': part " + std::to_string(i) +
                                  " is missing or has no rigid body");
            continue;
        }
        auto* joint = object().addComponent<cr::HingeJoint>();
        joint->setConnectedBody(part);
        joint->setAutoConfigureConnectedAnchor(true);
        const auto at = PartBody[i]->localPosition();
        joint->setAnchor({at.x, at.y});
        joint->setBreakForce(ForceJoint);
        joint->setUseMotor(true);  // speed 0 with the default torque holds the pose
        HJ[i] = object().refTo(joint);
    }
}

void Alien_0::hingeMove() {
    cr::RigidBody* wheel = bodyOf(Move);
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

void Alien_0::onFrame() {
    for (const auto& joint : HJ) {
        if (!check) break;
        if (joint) continue;
        check = false;
        putOnLayer(kDeadLayer);
        limp();
    }
    if (!Player) return;
    const float carX = Player->position().x;
    const float x = object().position().x;
    if (carX > x - Distance && !CheckPlayer) {
        CheckPlayer = true;
        simulate(true, true);
        setAnimator(true);
    }
    if (carX > x + kLeftBehind && !Destory) {
        Destory = true;
        simulate(false, false);
        setAnimator(false);
    }
}

void Alien_0::onCollisionBegin(const cr::Contact& contact) {
    putOnLayer(kDeadLayer);
    if (Murder) Murder->play();
    if (check) {
        check = false;
        limp();
    }
    if (contact.other && contact.other->tag() == "Land") putOnLayer(kDebrisLayer);
}

void Alien_0::onTriggerBegin(cr::GameObject& other) {
    if (checkTrigger && other.tag() == "Cutter") startSequence(Cutter());
    if (other.tag() != "Weapon" || !Player) return;
    if (auto* car = Player->getComponent<PlayerMove>()) takeShot(*car);
}

bool Alien_0::takeShot(PlayerMove& car) {
    if (!check || HJ.empty() || !HJ[0] || !(car.WeaponBullet > 0)) return false;
    car.WeaponBullet -= 1;
    HJ[0].reset();  // the joint stays; the next break check kills
    if (Shot_Souse) Shot_Souse->play();
    return true;
}

cr::Sequence Alien_0::Cutter() {
    checkTrigger = false;
    if (Move) scene().destroy(*Move);
    if (rb) rb->setConstraints(cr::BodyConstraints::None);
    setAnimator(false);
    putOnLayer(kDeadLayer);
    motorsOff();
    co_await cr::WaitSeconds{0.3f};
    putOnLayer(kDebrisLayer);
}

void Alien_0::limp() {
    if (Move) scene().destroy(*Move);
    if (rb) rb->setConstraints(cr::BodyConstraints::None);
    setAnimator(false);
    motorsOff();
}

void Alien_0::motorsOff() {
    for (const auto& joint : HJ)
        if (joint) joint->setUseMotor(false);
}

void Alien_0::putOnLayer(int layer) {
    object().setLayer(layer);
    for (const auto& part : PartBody)
        if (part) part->setLayer(layer);
}

void Alien_0::simulate(bool on, bool withMove) {
    if (rb) rb->setSimulated(on);
    if (withMove)
        if (auto* wheel = bodyOf(Move)) wheel->setSimulated(on);
    for (const auto& part : PartBody)
        if (auto* body = bodyOf(part)) body->setSimulated(on);
}

void Alien_0::setAnimator(bool on) {
    if (auto* animator = object().getComponent<cr::Animator>()) animator->setEnabled(on);
}

}  // namespace game
