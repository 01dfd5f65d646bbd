/*
 * Runs the garage screen from the player's save record, held by the SaveLoad on the same object.
 * onStart picks the car on sale from the level table and looks up the model parts by name; the
 * shop buttons then move that car along its upgrade ladders. Buying changes only the record, and
 * onFrame redraws money, parts and indicators from it, so no button has to refresh the screen. The
 * ways out request a scene load and save the record.
 */
#include "ui/garage_ui.h"

#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "level/names.h"
#include "state/level_table.h"
#include "state/money.h"
#include "platform/ui/text_table.h"
#include "services/ads_garage.h"
#include "ui/ui_sounds.h"
#include "platform/registry.h"

namespace game {
namespace {

constexpr int32_t kMoneyyAmount = 10000;
constexpr float kDimmedShade = 0.55f, kDimmedAlpha = 0.5f;  // an upgrade the money cannot buy yet

// The n-th component of type T on `object` and below it, in hierarchy order (the object's own first,
// then each child's subtree in turn); null when there are fewer. Walks without collecting a list.
template <class T>
T* countDownInChildren(const cr::GameObject& object, int& remaining) {
    // The countdown stands last in the condition, so only live components of type T use it up. The
    // counter is shared by the whole walk: for n = 1, an image on the object itself takes it from
    // 1 to 0, and the next one found in a child's subtree is returned.
    for (const auto& component : object.components())
        if (auto* found = dynamic_cast<T*>(component.get()); found && !component->gone() && remaining-- == 0)
            return found;
    for (const auto& child : object.children())
        if (T* found = countDownInChildren<T>(*child, remaining)) return found;
    return nullptr;
}
template <class T>
T* nthInChildren(const cr::GameObject& object, int n) {
    // n is this call's own copy, so the walk may count it down without touching the caller's
    // value.
    return countDownInChildren<T>(object, n);
}

// An empty reference is skipped, so a model may lack a part.
void show(const cr::ObjectRef& part) {
    if (part) part->setActive(true);
}

}  // namespace

// An empty name means the table has no row to play; Game then requests no load.
std::string levelSceneFor(const LevelTable& table, int32_t level) {
    const LevelRow* row = table.playedFor(level);
    return row ? row->scene : std::string();
}

// Empty when the table has no row for the level. onFrame uses the result only to decide whether to
// write the label; the figure shown there comes from AdsGarage::RewardForLevel.
std::string advertAmountFor(const LevelTable& table, int32_t level) {
    const LevelRow* row = table.playedFor(level);
    return row ? std::to_string(row->advert) + "$" : std::string();
}

void GarageUI::onStart() {
    auto* store = object().getComponent<SaveLoad>();
    save = object().refTo(store);
    if (!store) {
        runtime().log().write("error: GarageUI needs a SaveLoad on its own object; the garage shows and sells nothing");
        return;
    }
    // The car of the level Play starts (the last level's once the campaign is complete); none below 1 keeps
    // the retro car.
    if (const LevelRow* played = levelTable(runtime()).playedFor(store->json.level)) current_car = played->car;

    // The models share one set of child names. The retro car is row 0 of the save's car grid, the
    // pickup row 1, and the entries of moreCars follow from row 2.
    Retro_armor_0 = cr::childRef(Car_retro, "Armor_0");
    Retro_armor_1 = cr::childRef(Car_retro, "Armor_1");
    Retro_armor_2 = cr::childRef(Car_retro, "Armor_2");
    Retro_turbo = cr::childRef(Car_retro, "Turbo");
    Retro_weapon = cr::childRef(Car_retro, objects::kWeapon);
    Retro_cutter = cr::childRef(Car_retro, objects::kCutter);

    Pickup_armor_0 = cr::childRef(Car_pickup, "Armor_0");
    Pickup_armor_1 = cr::childRef(Car_pickup, "Armor_1");
    Pickup_armor_2 = cr::childRef(Car_pickup, "Armor_2");
    Pickup_turbo = cr::childRef(Car_pickup, "Turbo");
    Pickup_weapon = cr::childRef(Car_pickup, objects::kWeapon);
    Pickup_cutter = cr::childRef(Car_pickup, objects::kCutter);

    // Cleared first so that a repeated start does not append the parts twice and shift the rows
    // they stand for.
    moreCarParts.clear();
    for (const cr::ObjectRef& model : moreCars)
        moreCarParts.push_back({cr::childRef(model, "Armor_0"), cr::childRef(model, "Armor_1"),
                                cr::childRef(model, "Armor_2"), cr::childRef(model, "Turbo"),
                                cr::childRef(model, objects::kWeapon), cr::childRef(model, objects::kCutter)});
    // The 2 counts the retro and the pickup, which have fields of their own: three entries in
    // moreCars make five models. Too few models is only logged, and the rest of the garage goes on
    // working.
    if (moreCars.size() + 2 < static_cast<size_t>(kCarCount))
        runtime().log().write("error: GarageUI has models for " + std::to_string(moreCars.size() + 2) + " of the " +
                              std::to_string(kCarCount) + " cars; the others show no parts");
}

// ---------------------------------------------------------------- the shop

// The level table's price factor for the car on sale, or the garage's formula where the table gives none.
int32_t GarageUI::priceFactor() const {
    const LevelTable& table = levelTable(runtime());
    const size_t car = static_cast<size_t>(current_car);
    // A negative car number turns into a huge index here, fails the size test and falls through to
    // the formula.
    if (car < table.cars.size() && table.cars[car].priceFactor) return *table.cars[car].priceFactor;
    return formulaPriceFactor(current_car, ratio);
}

// Sells one step of a ladder for the car on sale. The saved value is turned into a rung, the rung
// gives the price, and the value of the next rung replaces the old one. All the checks come before
// the first write, so a refused purchase leaves the record as it was.
void GarageUI::buy(const UpgradeLadder& ladder) {
    SaveLoad* store = save.get();
    if (!store) return;
    Save& record = store->json;
    const TierTable& tiers = record.car_update;
    auto& row = store->car[current_car];

    const std::optional<int> rung = rungOf(ladder, tiers, current_car, row[ladder.slot]);
    // Rungs run from 0 to steps, so a ladder with 3 steps sells its last one at rung 2 and refuses
    // at rung 3.
    if (!rung || *rung >= ladder.steps) return;  // the last tier, or a value the ladder does not know
    const int32_t price = stepPrice(ladder, *rung, priceFactor());
    // Exact money is enough: 500 buys a step priced 500 and leaves 0, so the balance cannot go
    // negative here.
    if (record.money < price) return;

    row[ladder.slot] = rungValue(ladder, tiers, current_car, ladder.slot, *rung + 1);
    // Both values are taken at the same rung, which keeps them paired. Only the friction value is
    // looked up to find the rung, so a damping value changed on its own would go unnoticed by the
    // shop.
    if (ladder.slot == UpgradeSlot::Friction)  // wheels: the damping moves to the same tier of its own row
        row[UpgradeSlot::DampingRatio] = rungValue(ladder, tiers, current_car, DampingRatio, *rung + 1);
    // The price is taken off before saving, so the upgrade and its payment go into the same save.
    record.money -= price;
    store->SaveGame();
    UiSounds::play(&object(), &UiSounds::Purchase);
}

// The shop buttons differ only in the ladder they pass; describe registers each one as an
// operation under its own name.
void GarageUI::Motor() { buy(kMotorLadder); }
void GarageUI::Wheels() { buy(kWheelsLadder); }
void GarageUI::GearBox() { buy(kGearBoxLadder); }
void GarageUI::Bullet() { buy(kBulletLadder); }
void GarageUI::Fuel() { buy(kFuelLadder); }
void GarageUI::TurboFuel() { buy(kTurboFuelLadder); }
void GarageUI::Armor() { buy(kArmorLadder); }

void GarageUI::Moneyy() {
    SaveLoad* store = save.get();
    if (!store) return;
    int32_t& money = store->json.money;
    // The new balance comes from paid() and replaces the old one through the reference, so it is
    // already in the record when SaveGame runs.
    money = paid(money, kMoneyyAmount);
    store->SaveGame();
}

void GarageUI::Del() {
    // This clears every preference, not just the garage's progress: the key that marks the
    // first-run hints as shown goes too, so they can appear again.
    runtime().prefs().deleteAll();
    // A save later in this frame (pause, quit) must write the fresh record, not the old progress.
    if (SaveLoad* store = save.get()) {
        // The record and the car grid are separate members, so both have to be reset; with only
        // one replaced, old upgrades could survive next to fresh money, or the reverse.
        store->json = Save{};
        store->car = defaultGrid();
    }
    // The reload matters because current_car is chosen only in onStart and showParts never hides a
    // part: without it, the armour and weapons of the old progress would stay on the models.
    runtime().requestLoad(scene().name());
}

// ---------------------------------------------------------------- ways out

void GarageUI::Game() {
    SaveLoad* store = save.get();
    if (!store) return;
    // With no level to play, the garage stays open, but the record is still saved below.
    if (const std::string level = levelSceneFor(levelTable(runtime()), store->json.level); !level.empty())
        runtime().requestLoad(level);
    store->SaveGame();
}

// Escape and the back button: the main menu, saving on the way as every way out does.
void GarageUI::Back() {
    // Unlike Game and Map, this leaves even without a store, so a garage that failed to set up can
    // still be closed.
    SaveLoad* store = save.get();
    runtime().requestLoad(scenes::kMain);
    if (store) store->SaveGame();
}

void GarageUI::Map() {
    SaveLoad* store = save.get();
    if (!store) return;
    runtime().requestLoad(scenes::kMap);
    store->SaveGame();
}

// ---------------------------------------------------------------- the screen

void GarageUI::onFrame() {
    // Everything below, showParts and showIndicator included, uses the save without testing it
    // again and relies on this check.
    SaveLoad* store = save.get();
    if (!store) return;
    const Save& record = store->json;

    if (auto* label = moneyText.on(MoneyUI, true))
        label->setText(cr::localText(runtime(), "garage.money", {{"money", std::to_string(record.money)}}));

    // Each model shows what its own row allows, whichever car is on sale.
    showParts(0, Retro_armor_0, Retro_armor_1, Retro_armor_2, Retro_turbo, Retro_weapon, Retro_cutter);
    showParts(1, Pickup_armor_0, Pickup_armor_1, Pickup_armor_2, Pickup_turbo, Pickup_weapon, Pickup_cutter);
    // The second bound ignores surplus models, which have no car number below kCarCount. Entry 0
    // of moreCarParts is car 2.
    for (size_t i = 0; i < moreCarParts.size() && i + 2 < static_cast<size_t>(kCarCount); ++i) {
        const ModelParts& m = moreCarParts[i];
        showParts(static_cast<int>(i + 2), m.armor0, m.armor1, m.armor2, m.turbo, m.weapon, m.cutter);
    }
    // Only the wording is set here; whether the caption is visible is not decided in this class.
    if (auto* caption = captionText.on(CompleteCaption, true))
        caption->setText(cr::localText(runtime(), "campaign.complete"));

    // The indicators describe the car on sale only, unlike the models above.
    showIndicator(MotorLvlUI, kMotorLadder);
    showIndicator(WheelsLvlUI, kWheelsLadder);
    showIndicator(GearBoxLvlUI, kGearBoxLadder);
    showIndicator(BulletLvlUI, kBulletLadder);
    showIndicator(FuelLvlUI, kFuelLadder);
    showIndicator(TurboFuelLvlUI, kTurboFuelLadder);
    showIndicator(ArmorLvlUI, kArmorLadder);

    if (const std::string amount = advertAmountFor(levelTable(runtime()), record.level); !amount.empty())
        if (auto* label = adsText.on(Ads))
            label->setText(cr::localText(runtime(), "garage.advert.amount",
                                         {{"amount", std::to_string(AdsGarage::RewardForLevel(levelTable(runtime()), record.level))}}));
}

// Parts are only ever shown here; the scene decides how they start.
void GarageUI::showParts(int car, const cr::ObjectRef& armor0, const cr::ObjectRef& armor1,
                         const cr::ObjectRef& armor2, const cr::ObjectRef& turbo, const cr::ObjectRef& weapon,
                         const cr::ObjectRef& cutter) const {
    // The car number is used as an index unchecked, so callers must pass one that has a row in the
    // grid.
    const auto& row = save->car[car];
    if (row[UpgradeSlot::WeaponBullet] >= 5) show(weapon);
    if (row[UpgradeSlot::TurboFuel] > 0) show(turbo);
    // The armour thresholds add up: a value of 15 shows armor0, the cutter and armor1, and 20 adds
    // armor2. A value that drops again hides nothing.
    if (row[UpgradeSlot::Armor] >= 10) {
        show(armor0);
        show(cutter);
    }
    if (row[UpgradeSlot::Armor] >= 15) show(armor1);
    if (row[UpgradeSlot::Armor] >= 20) show(armor2);
}

void GarageUI::showIndicator(const cr::ObjectRef& indicator, const UpgradeLadder& ladder) const {
    if (!indicator) return;
    const float value = save->car[current_car][ladder.slot];
    const std::optional<int> rung = rungOf(ladder, save->json.car_update, current_car, value);
    if (!rung) return;  // off the ladder: the indicator keeps what it showed
    // Index 1 is the second live image in hierarchy order and index 0 below is the first text, so
    // reordering the indicator's children in the scene changes which ones are written. A null
    // sprite leaves the old picture in place.
    if (auto* image = nthInChildren<cr::Image>(*indicator, 1))
        if (const cr::SpriteName* sprite = tierSprite(ladder.tierScale, rungImage(ladder, *rung)))
            image->setSprite(*sprite);
    const bool last = *rung >= ladder.steps;
    if (auto* price = nthInChildren<cr::Text>(*indicator, 0))
        price->setText(last ? cr::localText(runtime(), "garage.max")
                            : cr::localText(runtime(), "garage.price",
                                            {{"price", std::to_string(stepPrice(ladder, *rung, priceFactor()))}}));
    // What the money cannot buy yet looks dimmed; the button still answers (and still refuses).
    const bool affordable = last || save->json.money >= stepPrice(ladder, *rung, priceFactor());
    if (cr::GameObject* button = indicator->parent()) dim(*button, !affordable);
}

void GarageUI::dim(cr::GameObject& button, bool dimmed) const {
    for (auto* image : button.getComponentsInChildren<cr::Image>()) {
        // The colour is stored only the first time an image is seen, before any dimming, and later
        // frames get that one back. Scaling the current colour instead would fade it further each
        // frame: alpha 1, then 0.5, then 0.25. It also means that a colour given to the image
        // elsewhere later on is overwritten here.
        const cr::Color own = undimmed.try_emplace(image, image->color).first->second;
        // The tile itself also darkens; its icon and tier bar only fade.
        const bool tile = &image->object() == &button;
        image->color = !dimmed ? own : cr::scaled(own, tile ? kDimmedShade : 1, kDimmedAlpha);
    }
}

// A scale of n has n + 1 pictures, numbered 0 to n. The result points at this component's own
// fields, so it must not be kept beyond the component's life.
const cr::SpriteName* GarageUI::tierSprite(int scale, int image) const {
    const std::array<const cr::SpriteName*, 4> of3{&lvl_0_3, &lvl_1_3, &lvl_2_3, &lvl_3_3};
    const std::array<const cr::SpriteName*, 6> of5{&lvl_0_5, &lvl_1_5, &lvl_2_5, &lvl_3_5, &lvl_4_5, &lvl_5_5};
    const std::array<const cr::SpriteName*, 11> of10{&lvl_0_10, &lvl_1_10, &lvl_2_10, &lvl_3_10,
                                                     &lvl_4_10, &lvl_5_10, &lvl_6_10, &lvl_7_10,
                                                     &lvl_8_10, &lvl_9_10, &lvl_10_10};
    auto pick = [image](const auto& sprites) -> const cr::SpriteName* {
        // A picture number outside the scale gives null rather than a neighbouring sprite: image 4
        // on scale 3 is refused, since the last one there is 3.
        return image >= 0 && image < static_cast<int>(sprites.size()) ? sprites[image] : nullptr;
    };
    switch (scale) {
        case 3: return pick(of3);
        case 5: return pick(of5);
        case 10: return pick(of10);
        default: return nullptr;
    }
}

// What onStart works out is registered read-only, while the references and sprites the scene
// supplies are plain fields. The strings are the names that scenes use, so renaming a member is
// harmless but changing its string is not.
void GarageUI::describe(cr::Registry& registry) {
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
        .field("moreCars", &GarageUI::moreCars)
        .field("CompleteCaption", &GarageUI::CompleteCaption)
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
}

}  // namespace game
