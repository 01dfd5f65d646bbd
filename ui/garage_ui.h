#pragma once
// GarageUI: the garage screen. It sells the next tier of each upgrade for the car the level number
// selects, redraws the money, the parts on both car models, the seven tier indicators and the advert's
// amount from the record every frame, and leads on to the level or the level map.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/component_cache.h"
#include "platform/ref.h"
#include "state/level_table.h"
#include "platform/ui/ui_bridge.h"
#include "state/save_load.h"
#include "ui/upgrade_ladder.h"

namespace cr {
class Image;
class Text;
}

namespace cr {
class Registry;
}

namespace game {

class GarageUI : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    // --- set in the scene ---
    // The two car models; their parts are found by name at start-up.
    cr::ObjectRef Car_retro;
    cr::ObjectRef Car_pickup;

    // Models of the cars after the pickup (car index 2, 3, …), each with the same six named parts.
    std::vector<cr::ObjectRef> moreCars;

    cr::ObjectRef CompleteCaption;  // the carousel's last panel: it says the campaign is complete

    cr::ObjectRef MoneyUI;  // its first text label shows the money
    cr::ObjectRef Ads;      // a text label: what the rewarded advert pays

    // Indicators: the second image below each is its tier image, the first text label its price.
    cr::ObjectRef MotorLvlUI, WheelsLvlUI, BulletLvlUI, GearBoxLvlUI, FuelLvlUI, TurboFuelLvlUI, ArmorLvlUI;

    cr::SpriteName lvl_0_3, lvl_1_3, lvl_2_3, lvl_3_3;
    cr::SpriteName lvl_0_5, lvl_1_5, lvl_2_5, lvl_3_5, lvl_4_5, lvl_5_5;
    cr::SpriteName lvl_0_10, lvl_1_10, lvl_2_10, lvl_3_10, lvl_4_10, lvl_5_10, lvl_6_10, lvl_7_10, lvl_8_10,
        lvl_9_10, lvl_10_10;

    // --- the shop: each buys at most one step, refused silently when money is short or at the last tier ---
    void Motor();
    void Wheels();
    void GearBox();
    void Bullet();
    void Fuel();
    void TurboFuel();
    void Armor();
    void Moneyy();  // +10000, saved
    void Del();     // forgets all stored progress and opens the garage afresh

    // --- ways out, both saving ---
    void Game();
    void Map();
    void Back();  // to the main menu (Escape)

    void onStart() override;
    void onFrame() override;

    int32_t currentCar() const { return current_car; }  // the car whose upgrades are sold (found at start-up)

private:
    // --- state the code fills itself (reported, not set from data) ---
    int32_t current_car = 0;  // the car whose upgrades are sold
    int32_t ratio = 5;        // the price factor
    cr::ObjectRef Retro_armor_0, Retro_armor_1, Retro_armor_2, Retro_turbo, Retro_weapon, Retro_cutter;
    cr::ObjectRef Pickup_armor_0, Pickup_armor_1, Pickup_armor_2, Pickup_turbo, Pickup_weapon, Pickup_cutter;
    struct ModelParts {
        cr::ObjectRef armor0, armor1, armor2, turbo, weapon, cutter;
    };
    std::vector<ModelParts> moreCarParts;  // one per entry of moreCars
    cr::Ref<SaveLoad> save;  // found on this object at start-up

    void buy(const UpgradeLadder& ladder);
    int32_t priceFactor() const;
    void showParts(int car, const cr::ObjectRef& armor0, const cr::ObjectRef& armor1, const cr::ObjectRef& armor2,
                   const cr::ObjectRef& turbo, const cr::ObjectRef& weapon, const cr::ObjectRef& cutter) const;
    void showIndicator(const cr::ObjectRef& indicator, const UpgradeLadder& ladder) const;
    const cr::SpriteName* tierSprite(int scale, int image) const;
    void dim(cr::GameObject& button, bool dimmed) const;

    mutable std::map<const cr::Image*, cr::Color> undimmed;  // each upgrade tile image's own colour
    cr::ComponentCache<cr::Text> moneyText, captionText, adsText;  // the labels, found once
};

// The level scene that `Game` starts for a level number: its own row's, the last level's once the campaign
// is complete, empty below 1.
std::string levelSceneFor(const LevelTable& table, int32_t level);
// The rewarded advert's amount shown for a level number ("200$"), by the same rows; empty below 1.
std::string advertAmountFor(const LevelTable& table, int32_t level);

}  // namespace game
