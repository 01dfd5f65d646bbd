/*
 * Works from the ladder constants and the tier table alone, keeping no state; rungOf searches by
 * calling rungValue, so both share one rung numbering.
 */
#include "ui/upgrade_ladder.h"

namespace game {

float rungValue(const UpgradeLadder& ladder, const TierTable& tiers, int car, int slot, int rung) {
    if (ladder.startsEmpty) {
        if (rung == 0) return 0.0f;
        // The none state takes rung 0, so bullet rung 1 reads tier 0.
        return tiers[car][slot][rung - 1];
    }
    return tiers[car][slot][rung];
}

std::optional<int> rungOf(const UpgradeLadder& ladder, const TierTable& tiers, int car, float value) {
    for (int rung = 0; rung <= ladder.steps; ++rung)
        if (value == rungValue(ladder, tiers, car, ladder.slot, rung)) return rung;
    return std::nullopt;
}

int32_t formulaPriceFactor(int32_t car, int32_t ratio) { return 1 + car * (ratio + 1); }

int32_t stepPrice(const UpgradeLadder& ladder, int rung, int32_t factor) {
    // Fuel from rung 2 at factor 7: 3 × 50 = 150, times 7 is 1050.
    const int32_t base = (rung + 1) * ladder.priceUnit;
    return base * factor;
}

int rungImage(const UpgradeLadder& ladder, int rung) { return ladder.firstImage + rung; }

}  // namespace game
