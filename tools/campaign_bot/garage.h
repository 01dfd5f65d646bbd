#pragma once
// The bot in the garage: reads the money and the price labels off the screen and presses the upgrade
// buttons and Play, as a player does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cr {
class Runtime;
}

namespace bot {

enum class BuyRule {
    Cheapest,   // the cheapest useful step first (fuel, motor, gearbox, wheels, turbo fuel; armour after a wreck)
    FuelMotor,  // fuel and motor only, the cheaper of the two, saving up for them; the rest once both are full
    None,       // buys nothing
};
const char* buyRuleName(BuyRule rule);

struct Upgrade {
    const char* name;     // "Fuel"
    const char* button;   // "/Screen/Upgrades/Fuel"
};
const std::vector<Upgrade>& upgrades();

// Price of the next step as the garage shows it; none at the last tier.
std::optional<int32_t> shownPrice(cr::Runtime& runtime, const std::string& upgrade);
int32_t shownMoney(cr::Runtime& runtime);

// Buys by the rule until nothing it wants is affordable; returns the names of the steps bought, in order.
// `wrecked`: the last attempt ended with the armour gone, so armour is worth buying.
std::vector<std::string> buyUpgrades(cr::Runtime& runtime, BuyRule rule, bool wrecked);
// Buys every step of every upgrade the money allows, most useful first.
std::vector<std::string> buyEverything(cr::Runtime& runtime);
// Presses one upgrade button; true when the money went down.
bool pressUpgrade(cr::Runtime& runtime, const std::string& upgrade);
// Presses Play; true when a level scene was started.
bool pressPlay(cr::Runtime& runtime);

}  // namespace bot
