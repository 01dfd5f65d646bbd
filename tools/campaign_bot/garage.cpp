/*
 * Shops in the garage through its screen: prices and money are parsed from the text labels, and
 * purchases are made by pressing buttons. buyUpgrades and buyEverything both read a price, call
 * pressUpgrade and look at the labels again, since each purchase can change them. Whether a step
 * was bought is judged by the shown money alone. The labels must therefore be current, so both
 * buyers run a frame before the first reading and pressUpgrade runs one after each press.
 */
#include "tools/campaign_bot/garage.h"

#include <algorithm>
#include <cctype>

#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"
#include "state/save_load.h"
#include "ui/garage_ui.h"

namespace bot {
namespace {

constexpr double kFrame = 1.0 / 60;

game::GarageUI* garage(cr::Runtime& runtime) {
    cr::Scene* scene = runtime.activeScene();
    return scene ? scene->findComponent<game::GarageUI>() : nullptr;
}

// The result points into the garage component, so use it only while that scene is loaded. An
// unknown name gives null.
const cr::ObjectRef* indicator(game::GarageUI& g, const std::string& upgrade) {
    if (upgrade == "Motor") return &g.MotorLvlUI;
    if (upgrade == "Wheels") return &g.WheelsLvlUI;
    if (upgrade == "GearBox") return &g.GearBoxLvlUI;
    if (upgrade == "Bullet") return &g.BulletLvlUI;
    if (upgrade == "Fuel") return &g.FuelLvlUI;
    if (upgrade == "TurboFuel") return &g.TurboFuelLvlUI;
    if (upgrade == "Armor") return &g.ArmorLvlUI;
    return nullptr;
}

// The first whole number in a label, none when it has none (" " at the last tier).
std::optional<int32_t> numberIn(const std::string& text) {
    // "Cost 250" gives 250, while "1 500" gives 1, because the first character that is not a digit
    // ends the number. Values past INT32_MAX are held at that limit; the 64-bit total leaves room
    // for the multiplication before the clamp. The cast is needed because isdigit is undefined for
    // negative char values.
    auto digit = std::find_if(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (digit == text.end()) return std::nullopt;
    int64_t value = 0;
    for (auto it = digit; it != text.end() && std::isdigit(static_cast<unsigned char>(*it)); ++it)
        value = std::min<int64_t>(value * 10 + (*it - '0'), INT32_MAX);
    return static_cast<int32_t>(value);
}

cr::Button* button(cr::Runtime& runtime, const char* path) {
    cr::Scene* scene = runtime.activeScene();
    cr::GameObject* o = scene ? scene->findPath(path, nullptr) : nullptr;
    return o ? o->getComponent<cr::Button>() : nullptr;
}

// The order a tie in price is broken by: what moves the car furthest first.
int usefulness(const std::string& upgrade) {
    static const char* order[] = {"Fuel", "Motor", "GearBox", "Wheels", "TurboFuel", "Armor", "Bullet"};
    for (int i = 0; i < 7; ++i)
        if (upgrade == order[i]) return i;
    // Names outside the list sort after all the known ones.
    return 99;
}

}  // namespace

const char* buyRuleName(BuyRule rule) {
    switch (rule) {
        case BuyRule::Cheapest: return "cheapest useful first";
        case BuyRule::FuelMotor: return "fuel and motor first";
        case BuyRule::None: return "nothing";
    }
    return "?";
}

const std::vector<Upgrade>& upgrades() {
    static const std::vector<Upgrade> list = {
        {"Fuel", "/Screen/Upgrades/Fuel"},       {"Motor", "/Screen/Upgrades/Motor"},
        {"GearBox", "/Screen/Upgrades/GearBox"}, {"Wheels", "/Screen/Upgrades/Wheels"},
        {"TurboFuel", "/Screen/Upgrades/TurboFuel"}, {"Armor", "/Screen/Upgrades/Armor"},
        {"Bullet", "/Screen/Upgrades/Bullet"},
    };
    return list;
}

// None can mean the last tier, an unknown name or no garage on screen. The buying code treats them
// alike: there is nothing to buy.
std::optional<int32_t> shownPrice(cr::Runtime& runtime, const std::string& upgrade) {
    game::GarageUI* g = garage(runtime);
    const cr::ObjectRef* ind = g ? indicator(*g, upgrade) : nullptr;
    auto* label = ind && *ind ? (*ind)->getComponentInChildren<cr::Text>() : nullptr;
    return label ? numberIn(label->text) : std::nullopt;
}

int32_t shownMoney(cr::Runtime& runtime) {
    game::GarageUI* g = garage(runtime);
    auto* label = g && g->MoneyUI ? g->MoneyUI->getComponentInChildren<cr::Text>() : nullptr;
    return label ? numberIn(label->text).value_or(0) : 0;
}

// False covers an unknown name, a missing button and a press that cost nothing, so a refused
// purchase needs no check of its own. The money must be read before the press to compare with.
bool pressUpgrade(cr::Runtime& runtime, const std::string& upgrade) {
    const auto it = std::find_if(upgrades().begin(), upgrades().end(), [&](const Upgrade& u) { return upgrade == u.name; });
    cr::Button* b = it == upgrades().end() ? nullptr : button(runtime, it->button);
    if (!b) return false;
    const int32_t before = shownMoney(runtime);
    b->press();
    b->release();
    runtime.frame(kFrame);  // the screen redraws its labels each frame
    return shownMoney(runtime) < before;
}

std::vector<std::string> buyUpgrades(cr::Runtime& runtime, BuyRule rule, bool wrecked) {
    std::vector<std::string> bought;
    if (rule == BuyRule::None) return bought;
    runtime.frame(kFrame);
    // Everything is read afresh for each purchase, as the last one changed the money and perhaps
    // the price. The guard caps a visit at 100 steps.
    for (int guard = 0; guard < 100; ++guard) {
        const int32_t money = shownMoney(runtime);
        std::string pick;
        std::optional<int32_t> pickPrice;
        // Keeps the lowest price seen so far in pick and pickPrice. With Fuel and Motor both at
        // 50, Fuel wins on usefulness.
        auto consider = [&](const std::string& name, bool affordableOnly) {
            const auto price = shownPrice(runtime, name);
            if (!price || (affordableOnly && *price > money)) return;
            if (!pickPrice || *price < *pickPrice || (*price == *pickPrice && usefulness(name) < usefulness(pick))) {
                pick = name;
                pickPrice = price;
            }
        };
        if (rule == BuyRule::Cheapest) {
            for (const auto* name : {"Fuel", "Motor", "GearBox", "Wheels", "TurboFuel"}) consider(name, true);
            if (wrecked) consider("Armor", true);
        } else {
            // Save up for the cheaper of fuel and motor; only when both are full does the rest get a look.
            for (const auto* name : {"Fuel", "Motor"}) consider(name, false);
            if (!pickPrice)
                for (const auto* name : {"GearBox", "Wheels", "TurboFuel", "Armor"}) consider(name, true);
            // With 120 in hand, Fuel at 150 and Motor at 200, the pick is Fuel at 150, so the
            // visit ends and the 120 is saved.
            if (pickPrice && *pickPrice > money) break;
        }
        // A press that bought nothing ends the visit, since the same pick would come up again.
        if (!pickPrice || !pressUpgrade(runtime, pick)) break;
        bought.push_back(pick);
    }
    return bought;
}

std::vector<std::string> buyEverything(cr::Runtime& runtime) {
    std::vector<std::string> bought;
    runtime.frame(kFrame);
    // Each pass tries every upgrade once in list order, so the steps are spread over the upgrades
    // instead of filling one first. The loop ends after a pass that buys nothing; it cannot run
    // forever because each purchase lowers the shown money.
    for (bool any = true; any;) {
        any = false;
        for (const auto& u : upgrades())
            if (shownPrice(runtime, u.name) && pressUpgrade(runtime, u.name)) {
                bought.push_back(u.name);
                any = true;
            }
    }
    return bought;
}

bool pressPlay(cr::Runtime& runtime) {
    cr::Button* play = button(runtime, "/Screen/Play");
    if (!play) return false;
    const cr::Scene* before = runtime.activeScene();
    play->press();
    play->release();
    // The scene change may take a few frames after the press, so up to three are run before Play
    // counts as having failed.
    for (int i = 0; i < 3 && runtime.activeScene() == before; ++i) runtime.frame(kFrame);
    return runtime.activeScene() != before;
}

}  // namespace bot
