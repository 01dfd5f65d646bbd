/*
 * Registers the vehicle components in one call, giving each type its name and the member names the
 * registry knows it by. field() lists members that data may set, readOnly() those that are only
 * reported, and op() the methods offered by name, such as the handlers for the on-screen buttons.
 * The strings stand apart from the C++ identifiers: renaming a member leaves its registered name
 * alone, while changing a string changes the name that scene data has to use.
 */
#include "vehicle/register_vehicle.h"

#include "platform/registry.h"
#include "vehicle/camera.h"
#include "vehicle/cutter_sound.h"
#include "vehicle/dashboard.h"
#include "vehicle/parallax_effect.h"
#include "vehicle/player_move.h"
#include "vehicle/slow_mo.h"
#include "vehicle/weapon.h"

namespace game {

void registerVehicleComponents(cr::Registry& registry) {
    // The names are the same as in PlayerMove::describe(), so a member added to one list has to be
    // added to the other to keep them alike.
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

    // Car is the object Dashboard::onStart() searches for a PlayerMove. The other three fields are
    // the needles, and one left unset is skipped each frame.
    registry.add<Dashboard>("Dashboard")
        .field("Car", &Dashboard::Car)
        .field("ArrowSpeed", &Dashboard::ArrowSpeed)
        .field("ObjFuel", &Dashboard::ObjFuel)
        .field("ObjTurboFuel", &Dashboard::ObjTurboFuel)
        .readOnly("PM", &Dashboard::PM)
        .readOnly("CurrentSpeed", &Dashboard::CurrentSpeed)
        .readOnly("Fuel", &Dashboard::Fuel)
        .readOnly("TurboFuel", &Dashboard::TurboFuel);

    registry.add<Camera>("Camera")
        .field("offset", &Camera::offset)
        .field("cam_turbo", &Camera::cam_turbo)
        .field("keepInView", &Camera::keepInView)
        .readOnly("car", &Camera::car)
        .readOnly("halfWidth", &Camera::halfWidth)
        .op("CamTurbo", &Camera::CamTurbo);

    // Effect is the share of the camera's x that the layer takes on: at 0.25, a camera at 40
    // shifts the layer by 10. The two read-only values are first filled in onCreate().
    registry.add<ParallaxEffect>("ParallaxEffect")
        .field("Cam", &ParallaxEffect::Cam)
        .field("Effect", &ParallaxEffect::Effect)
        .readOnly("length", &ParallaxEffect::length)
        .readOnly("startpos", &ParallaxEffect::startpos);

    // SlowMo uses this one value for the time scale and as a factor on the physics step, so 0.5
    // halves both.
    registry.add<SlowMo>("SlowMo").field("SlowMoTrue", &SlowMo::SlowMoTrue);

    // Registered by type name alone, with no members listed.
    registry.add<Weapon>("Weapon");
    registry.add<CutterSound>("CutterSound")
        .field("Sow", &CutterSound::Sow)
        .readOnly("Sow_Souse", &CutterSound::Sow_Souse)
        .field("SFX", &CutterSound::SFX);
}

}  // namespace game
