#pragma once
// Money has no upper limit in play, but a sum must never wrap around into debt: every payment (the level's
// pay, the garage's gift, the advert's reward) goes through paid().
#include <cstdint>
#include <limits>

namespace game {

inline constexpr int32_t kMoneyCap = std::numeric_limits<int32_t>::max();

// `money` plus `amount`, held at kMoneyCap (and, for a negative amount, at the lowest int32).
constexpr int32_t paid(int32_t money, int32_t amount) {
    constexpr int32_t kFloor = std::numeric_limits<int32_t>::min();
    if (amount >= 0) return money > kMoneyCap - amount ? kMoneyCap : money + amount;
    return money < kFloor - amount ? kFloor : money + amount;
}

}  // namespace game
