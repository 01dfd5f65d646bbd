/*
 * Runs the car from button input to physics. The handlers only set move, rotation and TurboBool;
 * onFixedStep() acts on them, burning fuel, firing the turbo, driving the wheels and tilting the
 * body. onFrame() works out what is shown, such as the speed and the bullet count, and drops the
 * drive and turbo input once the car is broken. onStart() has to run first, as it finds the body,
 * joints and sound and loads the upgrades. Ground contacts take armour, and the finish trigger
 * ends the level through the camera object's LevelUI.
 */
#include "vehicle/player_move.h"

#include "platform/ui/text_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "level/level_ui.h"
#include "level/names.h"
#include "platform/object.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "state/level_table.h"
#include "state/save_load.h"
#include "platform/registry.h"

namespace game {

// Fuel burnt per physics step with a drive button held, and without.
constexpr float kFuelDriving = 0.015f;
constexpr float kFuelIdle = 0.001f;
// The turbo pushes along the car and lifts its nose, and burns this much per step.
constexpr cr::Vec2 kTurboForce{140, 0};
constexpr float kTurboTorque = 14;
constexpr float kTurboBurn = 0.15f;
constexpr float kBrakingDrag = 9;  // linear drag once the finish is reached
constexpr float kArmorGuardSeconds = 2;

// --- input: a stop handler clears the input only while it still holds its own direction ---
void PlayerMove::moveOxRight() { move = 1; }
// If left is pressed while right is still held, move is -1, and letting go of right leaves it
// there: the later press wins.
void PlayerMove::stopOxRight() {
    if (move != -1) move = 0;
}
void PlayerMove::moveOxLeft() { move = -1; }
void PlayerMove::stopOxLeft() {
    if (move != 1) move = 0;
}
void PlayerMove::rotationUp() { rotation = 1; }
void PlayerMove::rotationDown() { rotation = -1; }
void PlayerMove::StopRotationUp() {
    if (rotation != -1) rotation = 0;
}
void PlayerMove::StopRotationDown() {
    if (rotation != 1) rotation = 0;
}
void PlayerMove::TurboUp() { TurboBool = true; }
void PlayerMove::TurboDown() { TurboBool = false; }

void PlayerMove::onStart() {
    auto& self = object();
    RB2D = self.refTo(self.getComponent<cr::RigidBody>());
    move = 0;
    const auto joints = self.getComponents<cr::WheelJoint>();
    // With fewer than two joints both motor references stay empty, and drive() then returns
    // without doing anything.
    if (joints.size() >= 2) {
        motor = self.refTo(joints[0]);
        motor_1 = self.refTo(joints[1]);
    } else {
        runtime().log().write("error: the car '" + self.name() + "' needs two wheel joints");
    }
    motorspeed = {0, 0};
    SourseMotor = self.refTo(self.getComponent<cr::AudioSource>());
    // Cleared before applyUpgrades(), which fills only dampingRatio. Frequency and angle are added
    // further down, and only then does the finished suspension go to both joints.
    Damping = {0, 0, 0};

    // Must come before the checks below, which choose the visible parts by the upgraded turbo
    // fuel, armour and bullets, not by the scene's values.
    applyUpgrades();

    if (TurboFuel > 0 && TurdoEffect && TurdoEffect->parent()) TurdoEffect->parent()->setActive(true);
    // The armour steps add up: 16 shows Armor_0 and Armor_1 but not Armor_2.
    if (Armor >= 10 && Armor_0) Armor_0->setActive(true);
    if (Armor >= 15 && Armor_1) Armor_1->setActive(true);
    if (Armor >= 20 && Armor_2) Armor_2->setActive(true);
    if (WeaponBullet >= 5 && Bullet) Bullet->setActive(true);
    Cutter = cr::childRef(Armor_0, objects::kCutter);

    Damping.frequency = 7;
    Damping.angle = 90;
    if (motor) motor->setSuspension(Damping);
    if (motor_1) motor_1->setSuspension(Damping);
}

// Reads the car's row of the live grid: the car of the level scene being driven (a replay drives its own
// world's car), or for a scene outside the level table the car of the record's level number; with neither,
// nothing is applied.
void PlayerMove::applyUpgrades() {
    SaveLoad* store = cam ? cam->getComponent<SaveLoad>() : nullptr;
    if (!store) {
        runtime().log().write("error: the car's camera object has no save store; no upgrades applied");
        return;
    }
    const LevelTable& table = levelTable(runtime());
    const LevelRow* driven = table.byScene(scene().name());
    // The scene's own row wins over the record's level number. If neither names a car, the scene's
    // values stay in force and dampingRatio stays 0.
    const auto carIndex = driven ? std::optional<int>(driven->car) : table.CarIndexForLevel(store->json.level);
    if (!carIndex) return;
    const auto& row = store->car[*carIndex];
    MaxSpeed = row[UpgradeSlot::MaxSpeed];
    if (PhMat2D) PhMat2D->setFriction(row[UpgradeSlot::Friction]);
    Damping.dampingRatio = row[UpgradeSlot::DampingRatio];
    Speed = row[UpgradeSlot::Speed];
    WeaponBullet = row[UpgradeSlot::WeaponBullet];
    Fuel = row[UpgradeSlot::Fuel];
    TurboFuel = row[UpgradeSlot::TurboFuel];
    Armor = row[UpgradeSlot::Armor];
}

void PlayerMove::onFrame() {
    turnBlade();
    const cr::RigidBody* body = RB2D.get();
    // A body moving at 5 units per second reads 30. Dashboard shows this value, and fireTurbo()
    // picks the flame's playback speed by it.
    CurrentSpeed = body ? 6 * body->velocity().length() : 0;
    // Smoke starts once armour drops under 5, so a car that begins with exactly 5 smokes after its
    // first counted hit. Nothing in this class switches it off again.
    if (Armor < 5)
        if (cr::GameObject* smoke = MotorEffect.get()) smoke->setActive(true);
    if (Armor <= 0) car_broken = true;
    writeBulletLabel();
    // Repeated every frame, because the button handlers do not look at car_broken and could set
    // the input again. The tilt input is left as it is.
    if (car_broken) {
        TurboBool = false;
        move = 0;
    }
}

// 0, 10, …, 350, 360, 0, …: the blade keeps its own spin whatever the car's tilt.
void PlayerMove::turnBlade() {
    // The test is for more than 360, so 360 and 0 are both shown and a full round takes 37 frames.
    RotCutter += 10;
    if (RotCutter > 360) RotCutter = 0;
    // A hidden blade is neither drawn nor in the physics: it is turned again in the first frame it shows.
    if (cr::GameObject* blade = Cutter.get(); blade && blade->activeInHierarchy())
        blade->setRotation(static_cast<float>(RotCutter));
}

std::string bulletLabel(float bullets, const std::string& pattern) {
    char buffer[32];
    // A whole count prints as an integer, 12 as "12", and 2.5 stays "2.5". The 1e9 limit keeps the
    // cast to long long in range; larger values, infinities and NaN take the float form.
    const float whole = std::trunc(bullets);
    auto end = whole == bullets && std::fabs(bullets) < 1e9f
                   ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(whole)).ptr
                   : std::to_chars(buffer, buffer + sizeof buffer, bullets).ptr;
    return cr::fillText(pattern, {{"bullets", std::string(buffer, end)}});
}

void PlayerMove::writeBulletLabel() {
    const cr::GameObject* owner = TextBullet.get();
    if (!owner) return;
    cr::Text* label = bulletText_.get();
    // The label is searched for again when the reference has gone empty or TextBullet points to
    // another object. While none is found, the search repeats every frame.
    if (!label || bulletOwner_ != owner) {
        label = owner->getComponentInChildren<cr::Text>();
        if (!label) return;
        bulletText_ = label->object().refTo(label);
        bulletOwner_ = owner;
        // A newly found label has not been written yet, so the unchanged count must not skip the
        // write below.
        bulletsShown_ = false;
    }
    if (!texts_) texts_ = &cr::textTable(runtime());  // outlives the scene: found once
    const uint64_t texts = texts_->version();
    if (bulletsShown_ && shownBullets_ == WeaponBullet && shownTexts_ == texts) return;
    label->setText(bulletLabel(WeaponBullet, cr::localText(runtime(), "level.bullets")));
    shownBullets_ = WeaponBullet;
    shownTexts_ = texts;
    bulletsShown_ = true;
}

// The order matters: burnFuel() and fireTurbo() may both set move to 0, and the pitch and the
// drive have to see that in the same step.
void PlayerMove::onFixedStep() {
    burnFuel();
    fireTurbo();
    // The wheel's speed is read once: nothing turns it between the motor's pitch and the drive.
    cr::WheelJoint* first = motor.get();
    const float wheelSpeed = first ? first->jointSpeed() : 0;
    setMotorPitch(first, wheelSpeed);
    drive(first, motor_1.get(), wheelSpeed);
    tilt();
}

// An idle car burns fuel too, only slower; 30 units last about 2000 steps of driving. The last
// burn may end just below 0, which the tests for more than 0 treat as empty, and from the next
// step on move is held at 0.
void PlayerMove::burnFuel() {
    if (Fuel > 0)
        Fuel -= move != 0 ? kFuelDriving : kFuelIdle;
    else
        move = 0;
}

bool turboPlaybackSpeed(float currentSpeed, float& speed) {
    // Speed 50 gives 62.5, which falls in the band above 60 and plays at 0.6. The bands must stay
    // in falling order since the first match wins, and the limits are strict: speed 80 gives
    // exactly 100 and plays at 0.8. At a standstill no band matches.
    const float a = currentSpeed * 2.5f * 0.5f;
    constexpr std::pair<float, float> kBands[] = {{100, 1}, {80, 0.8f}, {60, 0.6f}, {40, 0.4f}, {20, 0.3f}, {0, 0.2f}};
    for (auto [above, value] : kBands)
        if (a > above) {
            speed = value;
            return true;
        }
    return false;
}

// The sound sits on the flame's parent, not on the flame that fireTurbo() switches on and off.
// Without a flame or a parent the result is null, and the callers skip the sound.
cr::AudioSource* PlayerMove::turboSound(const cr::GameObject* flame) const {
    return flame && flame->parent() ? turboSound_.on(*flame->parent()) : nullptr;
}

void PlayerMove::fireTurbo() {
    cr::GameObject* flame = TurdoEffect.get();
    // Checked afresh each step, so letting go of the button or running dry turns flame and sound
    // off in the next step. The last burn can leave TurboFuel slightly below 0.
    if (TurboBool && TurboFuel > 0) {
        if (cr::RigidBody* body = RB2D.get()) {
            body->addRelativeForce(kTurboForce);
            body->addTorque(kTurboTorque);
        }
        if (flame) flame->setActive(true);
        float playback = 0;
        if (AnimTurbo && turboPlaybackSpeed(CurrentSpeed, playback)) AnimTurbo->setSpeed(playback);
        // The turbo takes over from the wheels: with move at 0, drive() releases both motors later
        // in this step and the motor sound drops to its idle pitch. Wheel drive comes back only
        // when move is set again.
        move = 0;
        TurboFuel -= kTurboBurn;
        if (auto* sound = turboSound(flame)) sound->setEnabled(true);
    } else {
        if (flame) flame->setActive(false);
        if (auto* sound = turboSound(flame)) sound->setEnabled(false);
    }
}

// Pitch rises from 1 at rest to 2 at MaxSpeed, the same in both directions: with MaxSpeed 1000, a
// wheel speed of 500 or -500 gives 1.5. The clamp holds it at 2 when the wheel turns faster than
// that. With a button held and the wheel at exactly 0, the pitch stays as it was.
void PlayerMove::setMotorPitch(const cr::WheelJoint* first, float js) {
    cr::AudioSource* sound = SourseMotor.get();
    if (!first || !sound) return;
    if (move == 0)
        sound->setPitch(1);
    else if (js > 0)
        sound->setPitch(std::clamp(js / MaxSpeed + 1, 1.0f, 2.0f));
    else if (js < 0)
        sound->setPitch(std::clamp(1 - js / MaxSpeed, 1.0f, 2.0f));
}

void PlayerMove::drive(cr::WheelJoint* first, cr::WheelJoint* second, float js) {
    if (!first || !second) return;
    // Each step asks for `Speed` more than the wheel turns now: the gearbox sets how fast the wheels ramp up.
    auto apply = [&](float target) {
        motorspeed.motorSpeed = target;
        motorspeed.maxMotorTorque = MaxSpeed;
        for (cr::WheelJoint* joint : {first, second}) {
            joint->setUseMotor(true);
            joint->setMotor(motorspeed);
        }
    };
    // Forward is negative joint speed: with Speed 50 and the wheel at -200, the next target is
    // -250. When a button is held but the wheel is at its limit or the fuel is gone, no branch
    // runs and the joints keep their last motor setting; only move 0 switches the motors off.
    if (move > 0 && js > -MaxSpeed && Fuel > 0) {
        apply(js - Speed);
    } else if (move < 0 && js < MaxSpeed && Fuel > 0) {
        apply(js + Speed);
    } else if (move == 0) {
        second->setUseMotor(false);
        first->setUseMotor(false);
    }
}

void PlayerMove::tilt() {
    if (rotation != 1 && rotation != -1) return;
    cr::RigidBody* body = RB2D.get();
    if (!body) return;
    // Adds to the present spin instead of replacing it, so holding the button speeds the turn up
    // step by step.
    body->setAngularVelocity(body->angularVelocity() + (rotation == 1 ? forceRotation : -forceRotation));
}

void PlayerMove::onCollisionBegin(const cr::Contact& contact) {
    // CheckCollision is the guard that Armor_col() lowers and raises. Ground hits at 0, 1 and 2.5
    // seconds cost two points, as the second falls inside the guard.
    if (contact.other && contact.other->compareTag(tags::kLand) && CheckCollision) startSequence(Armor_col());
}

cr::Sequence PlayerMove::Armor_col() {
    Armor -= 1;
    CheckCollision = false;  // at once, so a second ground contact in the same step costs nothing
    co_await cr::WaitSeconds{kArmorGuardSeconds};
    CheckCollision = true;
}

void PlayerMove::onTriggerBegin(cr::GameObject& other) {
    if (!checkTrigger || !other.compareTag(tags::kFinish)) return;
    if (RB2D) RB2D->setLinearDrag(kBrakingDrag);
    // Never set again, so the finish counts once. It is cleared before the LevelUI lookup, so the
    // error below is logged once as well.
    checkTrigger = false;
    if (auto* level = cam ? cam->getComponent<LevelUI>() : nullptr)
        level->EndLevel = true;
    else
        runtime().log().write("error: the car reached the finish but its camera object has no LevelUI");
}

bool PlayerMove::spendBullet() {
    // Written as a negated test so that NaN is refused too. The label follows in the next
    // onFrame(), which compares the count with the one last written.
    if (!(WeaponBullet > 0)) return false;
    WeaponBullet -= 1;
    return true;
}

// Values given for Speed, MaxSpeed, WeaponBullet, Fuel, TurboFuel and Armor last only until
// onStart(), where an upgrade row, if one is found, replaces them.
void PlayerMove::describe(cr::Registry& registry) {
    registry.add<PlayerMove>("PlayerMove")
        .field("Speed", &PlayerMove::Speed)
        .field("MaxSpeed", &PlayerMove::MaxSpeed)
        .field("CurrentSpeed", &PlayerMove::CurrentSpeed)
        .field("move", &PlayerMove::move)
        .field("forceRotation", &PlayerMove::forceRotation)
        .field("TurboBool", &PlayerMove::TurboBool)
        .field("Fuel", &PlayerMove::Fuel)
        .field("TurboFuel", &PlayerMove::TurboFuel)
        .field("Armor", &PlayerMove::Armor)
        .field("Armor_0", &PlayerMove::Armor_0)
        .field("Armor_1", &PlayerMove::Armor_1)
        .field("Armor_2", &PlayerMove::Armor_2)
        .field("TurdoEffect", &PlayerMove::TurdoEffect)
        .field("AnimTurbo", &PlayerMove::AnimTurbo)
        .field("WeaponBullet", &PlayerMove::WeaponBullet)
        .field("Bullet", &PlayerMove::Bullet)
        .field("TextBullet", &PlayerMove::TextBullet)
        .field("PhMat2D", &PlayerMove::PhMat2D)
        .field("MotorEffect", &PlayerMove::MotorEffect)
        .field("car_broken", &PlayerMove::car_broken)
        .field("cam", &PlayerMove::cam)
        .readOnly("motor", &PlayerMove::motor)
        .readOnly("motor_1", &PlayerMove::motor_1)
        .readOnly("motorspeed", &PlayerMove::motorspeed)
        .readOnly("Damping", &PlayerMove::Damping)
        .readOnly("rotation", &PlayerMove::rotation)
        .readOnly("CheckCollision", &PlayerMove::CheckCollision)
        .readOnly("SourseMotor", &PlayerMove::SourseMotor)
        .readOnly("Cutter", &PlayerMove::Cutter)
        .readOnly("checkTrigger", &PlayerMove::checkTrigger)
        .readOnly("RB2D", &PlayerMove::RB2D)
        .readOnly("RotCutter", &PlayerMove::RotCutter)
        .op("moveOxRight", &PlayerMove::moveOxRight)
        .op("stopOxRight", &PlayerMove::stopOxRight)
        .op("moveOxLeft", &PlayerMove::moveOxLeft)
        .op("stopOxLeft", &PlayerMove::stopOxLeft)
        .op("rotationUp", &PlayerMove::rotationUp)
        .op("rotationDown", &PlayerMove::rotationDown)
        .op("StopRotationUp", &PlayerMove::StopRotationUp)
        .op("StopRotationDown", &PlayerMove::StopRotationDown)
        .op("TurboUp", &PlayerMove::TurboUp)
        .op("TurboDown", &PlayerMove::TurboDown);
}

}  // namespace game
