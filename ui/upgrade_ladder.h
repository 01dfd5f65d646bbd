#pragma once
// The garage's seven upgrade ladders: which slot each one sells, how many steps it has, what the steps cost
// and which tier image shows each rung. A rung is a grid value the ladder knows: the none state (0, for
// bullets and turbo fuel) and then the slot's tiers from the tier table, in order. Step n (1-based) starts
// at rung n - 1 and leads to rung n; the last rung has no step.
#include <cstdint>
#include <optional>
#include <string>

#include "state/save.h"

namespace game {

struct UpgradeLadder {
    UpgradeSlot slot;
    bool startsEmpty;    // rung 0 is the none state 0, below tier 0
    int steps;           // purchases from the first rung to the last
    int32_t priceUnit;   // step n costs n × priceUnit at base price
    int tierScale;       // the tier images it shows: lvl_k_<tierScale>
    int firstImage;      // k of the image shown at rung 0
};

// Slot 2 (DampingRatio) rides along with the wheels ladder; the ladder itself reads slot 1 only.
inline constexpr UpgradeLadder kMotorLadder{MaxSpeed, false, 4, 100, 5, 1};
inline constexpr UpgradeLadder kWheelsLadder{Friction, false, 2, 100, 3, 1};
inline constexpr UpgradeLadder kGearBoxLadder{Speed, false, 4, 100, 5, 1};
inline constexpr UpgradeLadder kBulletLadder{WeaponBullet, true, 5, 100, 5, 0};
inline constexpr UpgradeLadder kFuelLadder{Fuel, false, 9, 50, 10, 1};
inline constexpr UpgradeLadder kTurboFuelLadder{TurboFuel, true, 10, 50, 10, 0};
inline constexpr UpgradeLadder kArmorLadder{Armor, false, 3, 100, 3, 0};

// Grid value of rung `rung` (0..steps) of `slot` for one car's row of the tier table.
float rungValue(const UpgradeLadder& ladder, const TierTable& tiers, int car, int slot, int rung);

// The first rung, in ladder order, whose value equals `value` exactly; none for a value off the ladder.
std::optional<int> rungOf(const UpgradeLadder& ladder, const TierTable& tiers, int car, float value);

// The garage's own price factor of a car: 1 + car × (ratio + 1), so 1 for the retro car and 7 for the pickup.
int32_t formulaPriceFactor(int32_t car, int32_t ratio);

// Price of the step that starts at `rung` for a car of price factor `factor`: its base price × factor.
int32_t stepPrice(const UpgradeLadder& ladder, int rung, int32_t factor);

// The tier image number an indicator shows at `rung`.
int rungImage(const UpgradeLadder& ladder, int rung);

}  // namespace game
