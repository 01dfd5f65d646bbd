// The garage on the real Garage scene: purchases and their prices for both cars, the ladders to their last
// tier, the per-frame screen (money, parts on both models, tier indicators, the advert's amount), adding
// money, erasing progress, and the ways on to the level and the map.
#include <gtest/gtest.h>

#include "state/level_table.h"
#include "platform/ui/text_table.h"

#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/runner/inspect.h"
#include "support/level_fixture.h"
#include "ui/garage_ui.h"

namespace crtest {
namespace {

using game::Grid;
using game::Save;

// Drives the garage scene through a test fixture and compares what it shows, holds in memory and
// has written to storage. A test builds a record, open() stores it and loads the scene, and one
// frame fills the labels and models. From then on there are two copies to tell apart: store() is
// the live record that the shop changes, stored() is the one last saved. Purchases go through the
// scene's own buttons and change the live grid at once, while labels, tier images and car parts
// catch up on the next frame. A scene load also waits for a frame, so pointers into the old scene
// must be fetched again afterwards.
constexpr const char* kRetro = "/Screen/Showroom/Row/RetroPanel/Model/Car_retro";
constexpr const char* kPickup = "/Screen/Showroom/Row/PickupPanel/Model/Car_pickup";
constexpr const char* kRover = "/Screen/Showroom/Row/RoverPanel/Model/Car_rover";
// Object names under each model, in the same order as the reported field names in the reports
// test, which pairs the two lists by index.
const char* const kParts[] = {"Armor_0", "Armor_1", "Armor_2", "Turbo", "Weapon", "Cutter"};

// A record at `level` with `money`, the default grid changed by `cells` ({car, slot, value}).
struct Cell {
    int car, slot;
    float value;
};
// Cells are written over the default record, so a slot that is not listed keeps its default value.
// With no cells the result differs from a fresh record in level and money alone.
Save recordWith(int level, int money, const std::vector<Cell>& cells = {}) {
    Save record;
    record.level = level;
    record.money = money;
    for (const auto& c : cells) record.carSlot(c.car, c.slot) = c.value;
    return record;
}

class GarageTest : public LevelFixture {
protected:
    // Stores the record, loads the garage and runs its first frame (start-up and the first refresh).
    void open(const Save& record = Save{}) {
        // The record has to be in storage before the scene loads, because the garage starts from
        // the stored one. Calling this again in the same test replaces both the record and the
        // scene, which the loops below rely on.
        loadLevel("Garage", record);
        frames(1);
    }
    // Looked up anew on each call, since a reload puts another scene in place. The garage must be
    // the current scene: the result is dereferenced without a check.
    game::GarageUI& garage() { return *scene().findComponent<game::GarageUI>(); }

    // A tap on one of the scene's buttons, through its own wiring.
    void click(const std::string& path) {
        auto* button = object(path) ? object(path)->getComponent<cr::Button>() : nullptr;
        // A fatal assertion leaves this helper but not the test that called it, so after a wrong
        // path the test runs on and its later expectations fail too.
        ASSERT_NE(button, nullptr) << path;
        button->press();
        button->release();
    }
    void buy(const std::string& upgrade) { click("/Screen/Upgrades/" + upgrade); }

    // A value the shop never touches, set in memory only: it reaches the stored record only if something saves.
    void markUnsaved() { store().json.ads = 77; }
    // Good for one mark per open(): once a save has written 77 the stored record keeps it, so a
    // second mark in the same garage could not tell whether another save took place.
    bool savedSinceMark() { return stored().ads == 77; }

    // The path must name an existing object that carries a Text; the same holds for sprite() and
    // its Image.
    std::string text(const std::string& path) { return object(path)->getComponent<cr::Text>()->text; }
    std::string sprite(const std::string& path) { return object(path)->getComponent<cr::Image>()->sprite.name; }
    std::string tierOf(const std::string& upgrade) { return sprite("/Screen/Upgrades/" + upgrade + "/Indicator/Tier"); }
    std::string priceOf(const std::string& upgrade) { return text("/Screen/Upgrades/" + upgrade + "/Indicator/Price"); }
    bool shown(const std::string& model, const std::string& part) { return object(model + "/" + part)->activeSelf(); }
};

// ------------------------------------------------------------------------------------------ one purchase

struct PurchaseCase {
    // Becomes part of the generated test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    int level;
    // Changes to the default grid before the garage opens; the level then decides which car's row
    // the purchase touches.
    std::vector<Cell> before;
    int money;
    const char* upgrade;
    std::vector<Cell> after;  // the cells the purchase changes; every other cell stays
    int moneyAfter;
    bool saved;
};

// GoogleTest finds this overload by argument type, so it has to stay in the same namespace as
// PurchaseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

class GaragePurchaseTest : public GarageTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(GaragePurchaseTest, ChangesTheGridAndMoneyAndSavesOnlyWhenItBuys) {
    const PurchaseCase& c = GetParam();
    open(recordWith(c.level, c.money, c.before));
    // Taken before the purchase, so it holds the defaults together with the case's own starting
    // cells. Comparing whole grids afterwards also catches a purchase that touches another slot or
    // another car.
    Grid expected = store().car;
    for (const auto& cell : c.after) expected[cell.car][cell.slot] = cell.value;
    markUnsaved();

    buy(c.upgrade);

    EXPECT_EQ(store().car, expected);
    EXPECT_EQ(store().json.money, c.moneyAfter);
    // Checked in both directions: a refused purchase must leave storage alone, not merely write
    // the same values again.
    EXPECT_EQ(savedSinceMark(), c.saved);
    if (c.saved) {
        EXPECT_EQ(stored().money, c.moneyAfter);
        for (const auto& cell : c.after) EXPECT_EQ(stored().carSlot(cell.car, cell.slot), cell.value);
    }
}

// The price is a base price times the factor of the car on sale. Levels up to 3 sell car 0 at
// factor 1, levels 4 to 6 car 1 at 7, and levels from 7 car 2 at 13. The base grows with each
// step: 100, 200, 300 and so on, but 50, 100, 150 for Fuel and TurboFuel. So turbo from 90 to 100,
// its tenth step, costs 10 * 50 = 500, and the rover's first fuel step costs 50 * 13 = 650. The
// "OneShort" cases stand one dollar below the price to pin the comparison.
const PurchaseCase kPurchases[] = {
    {"RetroMotorForExactlyItsPrice", 1, {}, 100, "Motor", {{0, 0, 1500}}, 0, true},
    {"RetroMotorOneShort", 1, {}, 99, "Motor", {}, 99, false},
    {"PickupMotorCostsSevenTimes", 4, {}, 700, "Motor", {{1, 0, 1500}}, 0, true},
    {"PickupMotorOneShort", 4, {}, 699, "Motor", {}, 699, false},
    {"PickupFuelFirstStep", 5, {}, 350, "Fuel", {{1, 5, 20}}, 0, true},
    {"PickupBulletFirstStep", 6, {}, 700, "Bullet", {{1, 4, 5}}, 0, true},
    {"MotorAtLastTier", 1, {{0, 0, 3000}}, 100000, "Motor", {}, 100000, false},
    {"WheelsFirstStepMovesBothSlots", 1, {}, 100, "Wheels", {{0, 1, 0.5f}, {0, 2, 0.4f}}, 0, true},
    {"WheelsSecondStep", 2, {{0, 1, 0.5f}, {0, 2, 0.4f}}, 200, "Wheels", {{0, 1, 0.7f}, {0, 2, 0.3f}}, 0, true},
    {"WheelsAtLastTier", 3, {{0, 1, 0.7f}, {0, 2, 0.3f}}, 10000, "Wheels", {}, 10000, false},
    {"TurboFromNone", 1, {}, 50, "TurboFuel", {{0, 6, 10}}, 0, true},
    {"TurboNinetyToHundred", 1, {{0, 6, 90}}, 500, "TurboFuel", {{0, 6, 100}}, 0, true},
    {"TurboNinetyToHundredOneShort", 1, {{0, 6, 90}}, 499, "TurboFuel", {}, 499, false},
    {"ArmorFirstStep", 1, {}, 150, "Armor", {{0, 7, 10}}, 50, true},
    {"ArmorAtLastTier", 1, {{0, 7, 20}}, 10000, "Armor", {}, 10000, false},
    {"MotorOffTheLadder", 1, {{0, 0, 1750}}, 10000, "Motor", {}, 10000, false},
    {"GearBoxFirstStep", 1, {}, 100, "GearBox", {{0, 3, 6}}, 0, true},
    {"RoverMotorCostsThirteenTimes", 9, {}, 1300, "Motor", {{2, 0, 1500}}, 0, true},
    {"RoverFuelFirstStep", 7, {}, 650, "Fuel", {{2, 5, 20}}, 0, true},
    {"CompleteCampaignSellsTheRover", 10, {}, 1300, "Motor", {{2, 0, 1500}}, 0, true},
    {"LevelBelowOneSellsTheRetroAtBasePrice", 0, {}, 100, "Motor", {{0, 0, 1500}}, 0, true},
};
// The last argument names each generated test after its row instead of by its index, so a failure
// points straight at the case.
INSTANTIATE_TEST_SUITE_P(Table, GaragePurchaseTest, ::testing::ValuesIn(kPurchases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------ whole ladders

struct LadderCase {
    const char* upgrade;
    int slot;
    float start;
    std::vector<float> steps;  // the value after each purchase
    int total;                 // what the whole ladder costs the retro car
};

// Wheels are left out because one purchase moves two slots, which a single start and step list
// cannot describe; the purchase table covers them. The totals are sums of the step prices: Motor
// 100 + 200 + 300 + 400 = 1000, Fuel 50 * (1 + ... + 9) = 2250, TurboFuel 50 * (1 + ... + 10) =
// 2750.
TEST_F(GarageTest, EachLadderClimbsToItsLastTierForExactlyItsTotalAndNoFurther) {
    const LadderCase ladders[] = {
        {"Motor", 0, 1000, {1500, 2000, 2500, 3000}, 1000},
        {"GearBox", 3, 3, {6, 9, 12, 15}, 1000},
        {"Bullet", 4, 0, {5, 10, 15, 20, 25}, 1500},
        {"Fuel", 5, 10, {20, 30, 40, 50, 60, 70, 80, 90, 100}, 2250},
        {"TurboFuel", 6, 0, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 2750},
        {"Armor", 7, 5, {10, 15, 20}, 600},
    };
    for (const auto& ladder : ladders) {
        SCOPED_TRACE(ladder.upgrade);
        // Starting with exactly the total makes the money a check on the prices: one step too dear
        // and the last purchase is refused, one too cheap and something is left over.
        open(recordWith(1, ladder.total));
        // Fatal, because the steps below make sense only from this starting value; a changed
        // default grid stops the test here.
        ASSERT_EQ(store().car[0][ladder.slot], ladder.start);
        for (float value : ladder.steps) {
            buy(ladder.upgrade);
            EXPECT_EQ(store().car[0][ladder.slot], value);
            EXPECT_EQ(stored().carSlot(0, ladder.slot), value) << "every purchase is saved at once";
        }
        EXPECT_EQ(store().json.money, 0);
        // Plenty of money again, so that the refusal below can come only from the end of the
        // ladder and not from an empty purse.
        store().json.money = 100000;
        markUnsaved();
        buy(ladder.upgrade);
        EXPECT_EQ(store().car[0][ladder.slot], ladder.steps.back());
        EXPECT_EQ(store().json.money, 100000);
        EXPECT_FALSE(savedSinceMark());
    }
}

// At level 4 the pickup is on sale: the first armour step costs 100 * 7 = 700 and the first turbo
// step 50 * 7 = 350, which leaves 98950.
TEST_F(GarageTest, APickupPurchaseLeavesTheRetroRowAlone) {
    open(recordWith(4, 100000));
    buy("Armor");
    buy("TurboFuel");
    EXPECT_EQ(store().car[1][7], 10);
    EXPECT_EQ(store().car[1][6], 10);
    EXPECT_EQ(store().car[0], game::defaultGrid()[0]);
    EXPECT_EQ(store().json.money, 100000 - 700 - 350);
}

// ------------------------------------------------------------------------------------ money and reset

TEST_F(GarageTest, MoneyyAddsTenThousandAndSavesEachTime) {
    open();
    garage().Moneyy();
    // The default record holds 50, so the first call gives 50 + 10000 = 10050 and the second
    // 20050.
    EXPECT_EQ(stored().money, 10050);
    markUnsaved();
    garage().Moneyy();
    EXPECT_EQ(store().json.money, 20050);
    EXPECT_EQ(stored().money, 20050);
    EXPECT_TRUE(savedSinceMark());
}

TEST_F(GarageTest, MoneyyNeverWrapsIntoDebt) {
    // Only 3647 below the largest int, so adding 10000 has to stop at 2147483647 instead of
    // overflowing.
    open(recordWith(1, 2147480000));
    garage().Moneyy();
    EXPECT_EQ(store().json.money, 2147483647);
}

TEST_F(GarageTest, DelForgetsEveryKeyAndTheReloadedGarageStartsFromTheDefaultRecord) {
    // Progress on two cars, so that the reloaded screen can be told from the old one: the motor
    // would show its last tier and the pickup its Armor_2.
    open(recordWith(5, 9000, {{0, 0, 3000}, {1, 7, 20}}));
    // A key that is not part of the record, to show that erasing clears the whole preference store
    // and not just "Save".
    runtime->prefs().set("Other", "kept elsewhere");
    garage().Del();
    EXPECT_FALSE(runtime->prefs().has("Save")) << "nothing is saved before the reload";
    EXPECT_FALSE(runtime->prefs().has("Other"));
    // Kept for its address alone. The scene it points to is replaced by the reload, so it must not
    // be dereferenced after the next frame.
    const cr::Scene* before = &scene();

    frames(1);  // the reload happens after the frame
    ASSERT_NE(&scene(), before);
    EXPECT_EQ(scene().name(), "Garage");
    // Loading the garage without a stored record writes the default one, so the key is back
    // although Del removed it.
    EXPECT_EQ(runtime->prefs().get("Save"), game::writeSaveJson(Save{}));
    // The reloaded garage needs a frame of its own before its labels and tiers can be read.
    frames(1);
    EXPECT_EQ(text("/Screen/TopBar/Money"), "Деньги: 50 $");
    EXPECT_EQ(tierOf("Motor"), "ui/tiers/lvl_1_5.svg");
    EXPECT_FALSE(shown(kPickup, "Armor_2"));
}

// A pause or quit in the same frame as Del saves too; it must save the fresh record, not the old progress.
TEST_F(GarageTest, ASaveInTheFrameOfDelWritesTheDefaultRecordNotTheOldOne) {
    // No frame runs between Del and the notification, so the old garage is still the current scene
    // when the save happens.
    for (const bool quit : {false, true}) {
        open(recordWith(5, 9000, {{0, 0, 3000}}));
        garage().Del();
        if (quit)
            runtime->notifyQuit();
        else
            runtime->notifyPause(true);
        EXPECT_EQ(runtime->prefs().get("Save"), game::writeSaveJson(Save{})) << (quit ? "quit" : "pause");
        // Lifts the pause so that the second round does not open its garage in a paused runtime.
        if (!quit) runtime->notifyPause(false);
    }
}

// ------------------------------------------------------------------------------------ the screen

struct IndicatorRow {
    const char* upgrade;
    int slot;
    float value;
    const char* sprite;
    // The retro car's price for the next step from this value; the pickup pays seven times as
    // much.
    int base;  // 0: the last tier, price label "MAX"
};

// Every row of every indicator, in ladder order.
const IndicatorRow kIndicatorRows[] = {
    {"Motor", 0, 1000, "lvl_1_5", 100},   {"Motor", 0, 1500, "lvl_2_5", 200},   {"Motor", 0, 2000, "lvl_3_5", 300},
    {"Motor", 0, 2500, "lvl_4_5", 400},   {"Motor", 0, 3000, "lvl_5_5", 0},
    {"Wheels", 1, 0.3f, "lvl_1_3", 100},  {"Wheels", 1, 0.5f, "lvl_2_3", 200},  {"Wheels", 1, 0.7f, "lvl_3_3", 0},
    {"GearBox", 3, 3, "lvl_1_5", 100},    {"GearBox", 3, 6, "lvl_2_5", 200},    {"GearBox", 3, 9, "lvl_3_5", 300},
    {"GearBox", 3, 12, "lvl_4_5", 400},   {"GearBox", 3, 15, "lvl_5_5", 0},
    {"Bullet", 4, 0, "lvl_0_5", 100},     {"Bullet", 4, 5, "lvl_1_5", 200},     {"Bullet", 4, 10, "lvl_2_5", 300},
    {"Bullet", 4, 15, "lvl_3_5", 400},    {"Bullet", 4, 20, "lvl_4_5", 500},    {"Bullet", 4, 25, "lvl_5_5", 0},
    {"Fuel", 5, 10, "lvl_1_10", 50},      {"Fuel", 5, 20, "lvl_2_10", 100},     {"Fuel", 5, 30, "lvl_3_10", 150},
    {"Fuel", 5, 40, "lvl_4_10", 200},     {"Fuel", 5, 50, "lvl_5_10", 250},     {"Fuel", 5, 60, "lvl_6_10", 300},
    {"Fuel", 5, 70, "lvl_7_10", 350},     {"Fuel", 5, 80, "lvl_8_10", 400},     {"Fuel", 5, 90, "lvl_9_10", 450},
    {"Fuel", 5, 100, "lvl_10_10", 0},
    {"TurboFuel", 6, 0, "lvl_0_10", 50},  {"TurboFuel", 6, 10, "lvl_1_10", 100}, {"TurboFuel", 6, 20, "lvl_2_10", 150},
    {"TurboFuel", 6, 30, "lvl_3_10", 200}, {"TurboFuel", 6, 40, "lvl_4_10", 250}, {"TurboFuel", 6, 50, "lvl_5_10", 300},
    {"TurboFuel", 6, 60, "lvl_6_10", 350}, {"TurboFuel", 6, 70, "lvl_7_10", 400}, {"TurboFuel", 6, 80, "lvl_8_10", 450},
    {"TurboFuel", 6, 90, "lvl_9_10", 500}, {"TurboFuel", 6, 100, "lvl_10_10", 0},
    {"Armor", 7, 5, "lvl_0_3", 100},      {"Armor", 7, 10, "lvl_1_3", 200},     {"Armor", 7, 15, "lvl_2_3", 300},
    {"Armor", 7, 20, "lvl_3_3", 0},
};

// The rows are written straight into the live grid and shown after one frame, with no purchase and
// no reload in between. The Wheels rows set slot 1 and leave slot 2 at its default, so that
// indicator has to go by slot 1 alone.
TEST_F(GarageTest, EveryIndicatorRowShowsItsTierImageAndTheNextPriceForTheCarOnSale) {
    for (int level : {1, 4}) {
        // Levels 1 and 4 stand for cars 0 and 1. The "1 - car" below picks the other of these two
        // and would not work with a third car in the loop.
        const int car = level == 4 ? 1 : 0;
        open(recordWith(level, 50));
        for (const auto& row : kIndicatorRows) {
            SCOPED_TRACE(std::string(row.upgrade) + " at " + std::to_string(row.value) + ", level " +
                         std::to_string(level));
            store().car[car][row.slot] = row.value;
            // A value on no ladder. If the garage read this row by mistake, the indicator would
            // keep its previous tier and price, and the next comparison would fail.
            store().car[1 - car][row.slot] = 0.123f;  // the other car's row must not matter
            frames(1);
            EXPECT_EQ(tierOf(row.upgrade), std::string("ui/tiers/") + row.sprite + ".svg");
            // For example Bullet at 10 has base 300: "300 $" at level 1 and 300 * 7 = "2100 $" at
            // level 4. A base of 0 stays 0 and selects the "MAX" label.
            const int price = row.base * (car == 1 ? 7 : 1);
            EXPECT_EQ(priceOf(row.upgrade), row.base ? std::to_string(price) + " $" : "MAX");  // a finished ladder says so
        }
    }
}

TEST_F(GarageTest, AFreshRecordShowsFiftyDollarsTheFirstTiersTheBasePricesAndNoParts) {
    open();
    EXPECT_EQ(text("/Screen/TopBar/Money"), "Деньги: 50 $");
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Motor", "lvl_1_5"}, {"Wheels", "lvl_1_3"}, {"GearBox", "lvl_1_5"}, {"Bullet", "lvl_0_5"},
        {"Fuel", "lvl_1_10"}, {"TurboFuel", "lvl_0_10"}, {"Armor", "lvl_0_3"}};
    for (const auto& [upgrade, tier] : expected) {
        EXPECT_EQ(tierOf(upgrade), std::string("ui/tiers/") + tier + ".svg") << upgrade;
        // Fuel and TurboFuel start at half the price of the other upgrades.
        const bool cheap = std::string(upgrade) == "Fuel" || std::string(upgrade) == "TurboFuel";
        EXPECT_EQ(priceOf(upgrade), cheap ? "50 $" : "100 $") << upgrade;
    }
    // The advert label has no space before the dollar sign, unlike the price and money labels.
    EXPECT_EQ(text("/Screen/TopBar/Advert/Ads"), "200$");
    for (const char* model : {kRetro, kPickup})
        for (const char* part : kParts) EXPECT_FALSE(shown(model, part)) << model << " " << part;
}

TEST_F(GarageTest, ThePickupLevelsShowSevenTimesThePrices) {
    open(recordWith(4, 50));
    EXPECT_EQ(garage().currentCar(), 1);
    for (const char* upgrade : {"Motor", "Wheels", "GearBox", "Bullet", "Armor"}) EXPECT_EQ(priceOf(upgrade), "700 $");
    EXPECT_EQ(priceOf("Fuel"), "350 $");
    EXPECT_EQ(priceOf("TurboFuel"), "350 $");
    // The advert amount grows with the car as well: 200 at level 1 becomes 200 * 7 = 1400 at level
    // 4.
    EXPECT_EQ(text("/Screen/TopBar/Advert/Ads"), "1400$");
}

TEST_F(GarageTest, TheMoneyLabelFollowsAPurchaseOnTheNextFrame) {
    open(recordWith(1, 1234));
    EXPECT_EQ(text("/Screen/TopBar/Money"), "Деньги: 1234 $");
    buy("Motor");
    // The purchase changes the record at once, but the label is redrawn by the per-frame refresh,
    // so this frame is needed before 1234 - 100 = 1134 can be read.
    frames(1);
    EXPECT_EQ(text("/Screen/TopBar/Money"), "Деньги: 1134 $");
    EXPECT_EQ(tierOf("Motor"), "ui/tiers/lvl_2_5.svg");
    EXPECT_EQ(priceOf("Motor"), "200 $");
}

TEST_F(GarageTest, TheAdvertLabelShowsTheAdvertAmountOfTheLevelPlayStarts) {
    // Written out as numbers, so that a change to the first two worlds' amounts in the level table
    // shows up here. The second world pays seven times the first: 350 * 7 = 2450, 500 * 7 = 3500.
    const std::pair<int, const char*> amounts[] = {{1, "200$"},  {2, "350$"},  {3, "500$"},
                                                   {4, "1400$"}, {5, "2450$"}, {6, "3500$"}};
    for (const auto& [level, amount] : amounts) {
        open(recordWith(level, 50));
        EXPECT_EQ(text("/Screen/TopBar/Advert/Ads"), amount) << "level " << level;
    }
    // World 3 from the level table; once the campaign is complete, the last level's amount.
    for (int level : {7, 8, 9, 10}) {
        open(recordWith(level, 50));
        const game::LevelTable& table = game::levelTable(*runtime);
        // Level 10 means a complete campaign and has no row of its own here, so it falls back to
        // row 9; levels 7 to 9 use their own row.
        const int row = std::min(level, 9);
        EXPECT_EQ(text("/Screen/TopBar/Advert/Ads"), std::to_string(table.byNumber(row)->advert) + "$")
            << "level " << level;
    }
}

TEST_F(GarageTest, AtLevelNineTheRoverIsSoldAtThirteenTimesTheBasePrice) {
    // The pickup's motor is put at its last tier on purpose: reading the wrong row would show
    // "MAX". The rover's 2000 is the third tier with base price 300, hence 300 * 13 = 3900.
    open(recordWith(9, 50, {{1, 0, 3000}, {2, 0, 2000}}));
    EXPECT_EQ(garage().currentCar(), 2);
    EXPECT_EQ(tierOf("Motor"), "ui/tiers/lvl_3_5.svg") << "the rover's own row";
    EXPECT_EQ(priceOf("Motor"), "3900 $");
    EXPECT_EQ(priceOf("Fuel"), "650 $");
}

// A price factor in the level table's car row replaces the garage's own rule for that car.
TEST_F(GarageTest, ACarRowsPriceFactorSetsItsPrices) {
    // The asset folder a default configuration points to, used as the source for a private copy
    // with one changed value.
    const auto shipped = cr::RuntimeConfig{}.assetDir;
    const auto assets = dir.path() / "assets";
    // The data folder has to be a real directory with copied files. Everything else can be linked,
    // but writing the changed table through a link would alter the shipped assets.
    std::filesystem::create_directories(assets / "data");
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
        if (entry.path().filename() != "data")
            std::filesystem::create_directory_symlink(entry.path(), assets / entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(shipped / "data"))
        std::filesystem::copy_file(entry.path(), assets / "data" / entry.path().filename());
    auto table = nlohmann::json::parse(std::ifstream(shipped / game::kLevelTableFile));
    // Index 2 is the rover, the car that level 8 sells.
    table["cars"][2]["priceFactor"] = 4;
    writeFile(assets / game::kLevelTableFile, table.dump());
    // The runtime must be rebuilt on the new folder before the garage opens, or the prices would
    // still come from the shipped table.
    makeTestRuntime(assets);
    open(recordWith(8, 450));
    // Base 100 * 4 = 400 instead of 1300. Of the 450 in the record, 50 is left after the purchase,
    // so the factor governs the charge as well as the label.
    EXPECT_EQ(priceOf("Motor"), "400 $");
    EXPECT_EQ(priceOf("Fuel"), "200 $");
    buy("Motor");
    EXPECT_EQ(store().json.money, 50);
    EXPECT_EQ(store().car[2][0], 1500);
}

// Reports name the parts the garage found on each model under the model's own field, and the car on sale.
TEST_F(GarageTest, ReportsNameThePartsFoundOnEachModelAndTheCarOnSale) {
    open(recordWith(4, 50));
    struct Model {
        const char* prefix;  // the reported fields' prefix
        const char* path;
    };
    // Same order as kParts: entry i here is expected to report the path of the part with index i.
    const char* const fields[] = {"armor_0", "armor_1", "armor_2", "turbo", "weapon", "cutter"};
    for (const auto& m : {Model{"Retro_", kRetro}, Model{"Pickup_", kPickup}})
        for (size_t i = 0; i < std::size(fields); ++i) {
            const std::string field = std::string("GarageUI.") + m.prefix + fields[i];
            // The expected value is the part's full scene path, so a part picked up from the other
            // model would not pass.
            EXPECT_EQ(cr::readField(*runtime, field), std::string(m.path) + "/" + kParts[i]) << field;
        }
    EXPECT_EQ(cr::readField(*runtime, "GarageUI.current_car"), garage().currentCar());
    EXPECT_EQ(garage().currentCar(), 1);
    EXPECT_EQ(cr::readField(*runtime, "GarageUI.save"), garage().object().path()) << "the store on its own object";
}

TEST_F(GarageTest, BelowLevelOneTheRetroIsShownAndTheAdvertLabelIsLeftAlone) {
    // The pickup gets high values so that showing its row by mistake would be seen: its finished
    // motor would read "MAX" instead of "100 $".
    open(recordWith(0, 50, {{1, 0, 3000}, {1, 7, 20}}));
    EXPECT_EQ(garage().currentCar(), 0);
    EXPECT_EQ(priceOf("Motor"), "100 $");
    // A text the garage would not write itself. If it is still there after a refresh, the label
    // was skipped rather than written again with the same amount.
    object("/Screen/TopBar/Advert/Ads")->getComponent<cr::Text>()->setText("as before");
    frames(1);
    EXPECT_EQ(text("/Screen/TopBar/Advert/Ads"), "as before");
}

TEST_F(GarageTest, AnOffLadderValueLeavesItsIndicatorAsItWas) {
    open();
    object("/Screen/Upgrades/Motor/Indicator/Price")->getComponent<cr::Text>()->setText("unchanged");
    // 1750 lies between the tiers 1500 and 2000. There is no rounding to a neighbour: the image
    // from the first frame and the text set above both stay.
    store().car[0][0] = 1750;
    // Changed in the same frame as the motor, to show that a value without a tier does not stop
    // the indicators of other upgrades.
    store().car[0][5] = 100;
    frames(1);
    EXPECT_EQ(priceOf("Motor"), "unchanged");
    EXPECT_EQ(tierOf("Motor"), "ui/tiers/lvl_1_5.svg");
    EXPECT_EQ(tierOf("Fuel"), "ui/tiers/lvl_10_10.svg") << "the rest of the refresh goes on";
}

TEST_F(GarageTest, EachModelShowsThePartsOfItsOwnRowWhicheverCarIsOnSale) {
    for (int level : {1, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        // An armour value of 15 brings out Armor_0, Armor_1 and Cutter but not yet Armor_2, and 5
        // brings out nothing. The level changes which car is on sale, and the models must look the
        // same at both.
        open(recordWith(level, 50, {{1, 7, 15}, {0, 7, 5}}));
        EXPECT_TRUE(shown(kPickup, "Armor_0"));
        EXPECT_TRUE(shown(kPickup, "Cutter"));
        EXPECT_TRUE(shown(kPickup, "Armor_1"));
        EXPECT_FALSE(shown(kPickup, "Armor_2"));
        EXPECT_FALSE(shown(kPickup, "Turbo"));
        EXPECT_FALSE(shown(kPickup, "Weapon"));
        for (const char* part : kParts) EXPECT_FALSE(shown(kRetro, part)) << part;
        for (const char* part : kParts) EXPECT_FALSE(shown(kRover, part)) << part;
    }
}

TEST_F(GarageTest, TheRoverModelShowsThePartsOfItsOwnRow) {
    for (int level : {1, 8}) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Armour 20, bullets 5 and turbo 10 are together enough for all six parts, so a missing
        // one points at a slot read from the wrong row.
        open(recordWith(level, 50, {{2, 7, 20}, {2, 4, 5}, {2, 6, 10}}));
        for (const char* part : kParts) EXPECT_TRUE(shown(kRover, part)) << part;
        for (const char* part : kParts) EXPECT_FALSE(shown(kPickup, part)) << part;
    }
}

// The carousel's last panel says the campaign is complete, in the language that has been read.
TEST_F(GarageTest, TheLastPanelSaysTheCampaignIsComplete) {
    open(recordWith(10, 50));
    const char* caption = "/Screen/Showroom/Row/CompletePanel/Caption";
    EXPECT_EQ(text(caption), "Кампания пройдена!");
    // Replaces the text table while the garage is open; the caption has to pick up the new
    // language on the next refresh, without a reload.
    cr::textTable(*runtime).replace("en_US", {{"campaign.complete", "Campaign complete!"}});
    frames(1);
    EXPECT_EQ(text(caption), "Campaign complete!");
}

TEST_F(GarageTest, PartsAppearFromTheirThresholdsAndTheRefreshNeverHidesThem) {
    // Turbo 10 is enough for its part, while 4.5 bullets sit just under the threshold of 5, so the
    // weapon must stay hidden until the value is raised below.
    open(recordWith(1, 50, {{0, 6, 10}, {0, 4, 4.5f}}));
    EXPECT_TRUE(shown(kRetro, "Turbo"));
    EXPECT_FALSE(shown(kRetro, "Weapon")) << "the gun needs five bullets";
    EXPECT_FALSE(shown(kPickup, "Turbo"));

    store().car[0][4] = 5;
    store().car[0][7] = 20;
    frames(1);
    EXPECT_TRUE(shown(kRetro, "Weapon"));
    for (const char* part : {"Armor_0", "Armor_1", "Armor_2", "Cutter"}) EXPECT_TRUE(shown(kRetro, part)) << part;

    // Values fall back to where no part would be shown, yet the parts stay: the refresh switches
    // parts on and does not switch them off. Hiding them takes a reload of the scene, as after
    // Del.
    store().car[0][6] = 0;
    store().car[0][4] = 0;
    store().car[0][7] = 5;
    frames(3);
    for (const char* part : kParts) EXPECT_TRUE(shown(kRetro, part)) << part;
}

// Goes through the scene's pointer input at real screen positions instead of pressing the button
// directly, so an icon or caption that swallowed the touch would be noticed.
TEST_F(GarageTest, AFingerOnAnyPartOfAnUpgradeTileBuysThatUpgrade) {
    const std::pair<const char*, int> tiles[] = {{"Motor", 0},  {"Wheels", 1},    {"GearBox", 3}, {"Bullet", 4},
                                                 {"Fuel", 5},   {"TurboFuel", 6}, {"Armor", 7}};
    // The money is not refilled between taps. Twenty-one first steps cost 1800 in all, far below
    // this sum, so no tap fails for lack of money.
    open(recordWith(1, 100000));
    auto* ui = cr::uiInputOf(scene());
    ASSERT_NE(ui, nullptr);
    int finger = 1;
    for (const auto& [upgrade, slot] : tiles) {
        for (const char* spot : {"Indicator/Icon", "Indicator/Price", "Caption"}) {
            SCOPED_TRACE(std::string(upgrade) + " " + spot);
            // Back to the start of the ladder, so each tap buys the same first step and no ladder
            // runs out after several spots on one tile.
            store().car = game::defaultGrid();
            const float before = store().car[0][slot];
            const cr::UiRect r =
                object(std::string("/Screen/Upgrades/") + upgrade + "/" + spot)->getComponent<cr::RectTransform>()->rect();
            const cr::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
            ui->pointer(finger, cr::PointerPhase::Down, centre);
            ui->pointer(finger, cr::PointerPhase::Up, centre);
            // A new finger number for the next tap, so that no touch shares an identity with an
            // earlier one.
            ++finger;
            EXPECT_NE(store().car[0][slot], before);
        }
    }
}

TEST_F(GarageTest, ReturnPlaysAndMOpensTheMap) {
    open(recordWith(1, 50));
    auto* ui = cr::uiInputOf(scene());
    ui->key("M", true);
    ui->key("M", false);
    // The key press only requests the map; the scene changes when the next frame has run.
    EXPECT_TRUE(runtime->loadPending());
    frames(1);
    EXPECT_EQ(scene().name(), "Map");
    open(recordWith(1, 50));
    // The input object belongs to the scene it was taken from, so it has to be fetched again for
    // the newly opened garage.
    ui = cr::uiInputOf(scene());
    ui->key("Return", true);
    ui->key("Return", false);
    frames(1);
    EXPECT_EQ(scene().name(), "level_1_1");
}

// ------------------------------------------------------------------------------------ ways out

TEST_F(GarageTest, PlayStartsTheLevelForTheLevelNumberWithTheRecordSavedFirst) {
    open(recordWith(1, 50));
    store().json.money = 4321;  // in memory only until something saves
    click("/Screen/Play");
    // Read before the frame that loads the level: the save must be done by then, because the level
    // starts from the stored record.
    EXPECT_EQ(stored().money, 4321);
    frames(1);
    EXPECT_EQ(scene().name(), "level_1_1");
    EXPECT_EQ(store().json.money, 4321) << "the level found the saved record";
}

TEST_F(GarageTest, PlayStartsTheLevelSceneOfTheLevelNumberAndAlwaysSaves) {
    // Numbers run through the worlds three at a time, so 5 is the second level of world 2 and 9
    // the last of world 3. Level 10 falls back to that last one, and 0 has no level to start.
    const std::pair<int, const char*> cases[] = {{5, "level_2_2"}, {6, "level_2_3"}, {7, "level_3_1"},
                                                 {9, "level_3_3"}, {10, "level_3_3"}, {0, "Garage"}};
    for (const auto& [level, sceneName] : cases) {
        SCOPED_TRACE("level " + std::to_string(level));
        open(recordWith(level, 50));
        markUnsaved();
        click("/Screen/Play");
        EXPECT_TRUE(savedSinceMark());
        // Has to be asked before the frame, which carries out the load and clears the request. At
        // level 0 the record is saved but nothing is requested.
        EXPECT_EQ(runtime->loadPending(), level >= 1);
        frames(1);
        EXPECT_EQ(scene().name(), sceneName) << "level 10 replays the last level; below 1 the garage stays";
    }
}

TEST_F(GarageTest, MapOpensTheLevelMapAndSaves) {
    open(recordWith(2, 50));
    markUnsaved();
    click("/Screen/TopBar/Map");
    EXPECT_TRUE(savedSinceMark());
    frames(1);
    EXPECT_EQ(scene().name(), "Map");
}

}  // namespace
}  // namespace crtest
