#pragma once
// PlayerMove: the player's car. Set up from the upgrade grid at the start of a level, driven by the
// on-screen controls, it burns fuel and turbo fuel, loses armour on ground hits, spins its cutter blade and
// reports the finish to the level run.
#include <cstdint>
#include <string>

#include "actors/targets.h"
#include "platform/component.h"
#include "platform/component_cache.h"
#include "platform/ref.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/graphics.h"

namespace cr {
class Registry;
class TextTable;
}

namespace game {

class PlayerMove : public cr::Component, public Magazine, public BarrelStriker {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    // --- set in the scene (the upgrades replace some of them at start-up) ---
    float Speed = 0;         // motor speed step per physics step: the acceleration
    float MaxSpeed = 0;      // joint speed limit either way, and the motors' maximum torque
    float CurrentSpeed = 0;  // 6 × the body's speed, for the dashboard
    float move = 0;          // drive input: 1 forward, -1 reverse, 0 none
    float forceRotation = 0; // angular-velocity step of the tilt control, deg/s per step
    bool TurboBool = false;  // turbo button held
    float Fuel = 0;
    float TurboFuel = 0;
    float Armor = 5;
    cr::ObjectRef Armor_0, Armor_1, Armor_2;
    cr::ObjectRef TurdoEffect;  // the turbo flame; its parent is the turbo unit with the turbo sound
    cr::Ref<cr::Animator> AnimTurbo;
    float WeaponBullet = 0;
    cr::ObjectRef Bullet;      // the gun
    cr::ObjectRef TextBullet;  // the bullets label
    cr::PhysicsMaterialRef PhMat2D;
    cr::ObjectRef MotorEffect;  // damage smoke
    bool car_broken = false;
    cr::ObjectRef cam;  // the level's camera object with the save store and the level run

    // --- input handlers, bound to the on-screen buttons ---
    void moveOxRight();
    void stopOxRight();
    void moveOxLeft();
    void stopOxLeft();
    void rotationUp();
    void rotationDown();
    void StopRotationUp();
    void StopRotationDown();
    void TurboUp();
    void TurboDown();

    void onStart() override;
    void onFrame() override;
    void onFixedStep() override;
    void onCollisionBegin(const cr::Contact& contact) override;
    void onTriggerBegin(cr::GameObject& other) override;
    // The gun's bullets: one is spent while WeaponBullet is above 0.
    bool spendBullet() override;
    // The car sets off a barrel it strikes with its body.
    bool setsOffBarrel() const override { return true; }

    // --- what the code fills itself, read only (the same values are in reports) ---
    // The motors of the car's first and second wheel joints.
    const cr::Ref<cr::WheelJoint>& firstWheelMotor() const { return motor; }
    const cr::Ref<cr::WheelJoint>& secondWheelMotor() const { return motor_1; }
    const cr::JointSuspension& suspension() const { return Damping; }
    float tiltInput() const { return rotation; }  // the tilt the buttons hold: 1 up, -1 down, 0 none
    bool collisionArmed() const { return CheckCollision; }  // a hard hit costs armour (off during the guard)
    bool triggerArmed() const { return checkTrigger; }
    int cutterTurns() const { return RotCutter; }
    const cr::Ref<cr::AudioSource>& motorSound() const { return SourseMotor; }

    // The armour-hit sequence: one point now, then a two-second guard.
    cr::Sequence Armor_col();

private:
    // --- state the code fills itself (reported, not set from data) ---
    cr::Ref<cr::WheelJoint> motor, motor_1;
    cr::JointMotor motorspeed{0, 0};
    cr::JointSuspension Damping{0, 0, 0};
    float rotation = 0;
    bool CheckCollision = true;
    cr::Ref<cr::AudioSource> SourseMotor;
    cr::ObjectRef Cutter;
    bool checkTrigger = true;
    cr::Ref<cr::RigidBody> RB2D;
    int RotCutter = 0;

    void applyUpgrades();
    void turnBlade();
    void writeBulletLabel();
    void burnFuel();
    void fireTurbo();
    void setMotorPitch(const cr::WheelJoint* first, float wheelSpeed);
    void drive(cr::WheelJoint* first, cr::WheelJoint* second, float wheelSpeed);
    void tilt();
    cr::AudioSource* turboSound(const cr::GameObject* flame) const;

    // The bullets label as last written: it is written again only when the count, the label or the texts change.
    cr::Ref<cr::Text> bulletText_;
    mutable cr::ComponentCache<cr::AudioSource> turboSound_;  // asked every step
    const cr::GameObject* bulletOwner_ = nullptr;  // compared only: the TextBullet the label was found under
    const cr::TextTable* texts_ = nullptr;         // the run's texts, whose version tells of a language change
    float shownBullets_ = 0;
    uint64_t shownTexts_ = 0;
    bool bulletsShown_ = false;
};

// The bullets label: `pattern` (the text "level.bullets", "Пули: {bullets}") with the count, without a
// fractional part when it is whole.
std::string bulletLabel(float bullets, const std::string& pattern);
// Playback speed of the turbo animation for the car's speed; false when it is left unchanged.
bool turboPlaybackSpeed(float currentSpeed, float& speed);

}  // namespace game
