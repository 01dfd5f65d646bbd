/*
 * Ties the garage screen's members and operations to string names in the registry, then passes the
 * same registry on for the car carousel. The entries hang on one chained add call, so each applies
 * to GarageUI. Entries made with field can be set from data, while readOnly ones are only
 * reported, such as the current car or the armour parts.
 */
#include "ui/register_ui.h"

#include "platform/registry.h"
#include "ui/garage_ui.h"
#include "ui/scroll_car.h"

namespace game {

// A free function, not a static describe as in ScrollCar, so the GarageUI members named here must
// be accessible from outside the class.
void registerUiComponents(cr::Registry& registry) {
    // The strings are the names known outside the code, so renaming a C++ member should leave its
    // string alone. The lvl_k_n images run from k = 0 to k = n for the scales 3, 5 and 10, which
    // covers every rung of the upgrade ladders: the fuel ladder starts at image 1 and has 9 steps,
    // so its last rung shows lvl_10_10.
    registry.add<GarageUI>("GarageUI")
        .readOnly("current_car", &GarageUI::current_car)
        .readOnly("ratio", &GarageUI::ratio)
        .field("Car_retro", &GarageUI::Car_retro)
        .readOnly("Retro_armor_0", &GarageUI::Retro_armor_0)
        .readOnly("Retro_armor_1", &GarageUI::Retro_armor_1)
        .readOnly("Retro_armor_2", &GarageUI::Retro_armor_2)
        .readOnly("Retro_turbo", &GarageUI::Retro_turbo)
        .readOnly("Retro_weapon", &GarageUI::Retro_weapon)
        .readOnly("Retro_cutter", &GarageUI::Retro_cutter)
        .field("Car_pickup", &GarageUI::Car_pickup)
        .readOnly("Pickup_armor_0", &GarageUI::Pickup_armor_0)
        .readOnly("Pickup_armor_1", &GarageUI::Pickup_armor_1)
        .readOnly("Pickup_armor_2", &GarageUI::Pickup_armor_2)
        .readOnly("Pickup_turbo", &GarageUI::Pickup_turbo)
        .readOnly("Pickup_weapon", &GarageUI::Pickup_weapon)
        .readOnly("Pickup_cutter", &GarageUI::Pickup_cutter)
        .field("MoneyUI", &GarageUI::MoneyUI)
        .field("Ads", &GarageUI::Ads)
        .readOnly("save", &GarageUI::save)
        .field("MotorLvlUI", &GarageUI::MotorLvlUI)
        .field("WheelsLvlUI", &GarageUI::WheelsLvlUI)
        .field("BulletLvlUI", &GarageUI::BulletLvlUI)
        .field("GearBoxLvlUI", &GarageUI::GearBoxLvlUI)
        .field("FuelLvlUI", &GarageUI::FuelLvlUI)
        .field("TurboFuelLvlUI", &GarageUI::TurboFuelLvlUI)
        .field("ArmorLvlUI", &GarageUI::ArmorLvlUI)
        .field("lvl_0_3", &GarageUI::lvl_0_3)
        .field("lvl_1_3", &GarageUI::lvl_1_3)
        .field("lvl_2_3", &GarageUI::lvl_2_3)
        .field("lvl_3_3", &GarageUI::lvl_3_3)
        .field("lvl_0_5", &GarageUI::lvl_0_5)
        .field("lvl_1_5", &GarageUI::lvl_1_5)
        .field("lvl_2_5", &GarageUI::lvl_2_5)
        .field("lvl_3_5", &GarageUI::lvl_3_5)
        .field("lvl_4_5", &GarageUI::lvl_4_5)
        .field("lvl_5_5", &GarageUI::lvl_5_5)
        .field("lvl_0_10", &GarageUI::lvl_0_10)
        .field("lvl_1_10", &GarageUI::lvl_1_10)
        .field("lvl_2_10", &GarageUI::lvl_2_10)
        .field("lvl_3_10", &GarageUI::lvl_3_10)
        .field("lvl_4_10", &GarageUI::lvl_4_10)
        .field("lvl_5_10", &GarageUI::lvl_5_10)
        .field("lvl_6_10", &GarageUI::lvl_6_10)
        .field("lvl_7_10", &GarageUI::lvl_7_10)
        .field("lvl_8_10", &GarageUI::lvl_8_10)
        .field("lvl_9_10", &GarageUI::lvl_9_10)
        .field("lvl_10_10", &GarageUI::lvl_10_10)
        .op("Motor", &GarageUI::Motor)
        .op("Wheels", &GarageUI::Wheels)
        .op("GearBox", &GarageUI::GearBox)
        .op("Bullet", &GarageUI::Bullet)
        .op("Fuel", &GarageUI::Fuel)
        .op("TurboFuel", &GarageUI::TurboFuel)
        .op("Armor", &GarageUI::Armor)
        .op("Moneyy", &GarageUI::Moneyy)
        .op("Del", &GarageUI::Del)
        .op("Game", &GarageUI::Game)
        .op("Map", &GarageUI::Map)
        .op("Back", &GarageUI::Back);
    // The carousel belongs to the garage too, so it is registered along with it.
    registerScrollCar(registry);
}

}  // namespace game
