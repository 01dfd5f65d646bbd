#pragma once
// The names the code and the scene files share: tags, collision layers, object and scene names. The scenes
// write the same words and numbers; the code reads them from here and nowhere else.
namespace game {

namespace tags {
inline constexpr char kCar[] = "Car";
inline constexpr char kLand[] = "Land";
inline constexpr char kFinish[] = "End of level";
inline constexpr char kMainCamera[] = "MainCamera";
inline constexpr char kCutter[] = "Cutter";  // the car's spinning blade
inline constexpr char kWeapon[] = "Weapon";  // the car's gun zone
}  // namespace tags

namespace layers {
inline constexpr int kDebris = 13;     // settled debris: the car drives through it
inline constexpr int kDeadAlien = 16;  // a dead alien's parts before they settle
}  // namespace layers

namespace objects {
inline constexpr char kMainCamera[] = "Main Camera";  // carries the save store in every scene
inline constexpr char kLand[] = "Land";               // a level's ground
inline constexpr char kCutter[] = "Cutter";           // the blade, a child of the car's armour
inline constexpr char kWeapon[] = "Weapon";           // the gun, a child of the car
}  // namespace objects

namespace scenes {
inline constexpr char kMain[] = "Main";
inline constexpr char kGarage[] = "Garage";
inline constexpr char kMap[] = "Map";
}  // namespace scenes

}  // namespace game
