#pragma once
// One attempt at a level, from the scene's start to the garage: the pilot drives until the level run ends
// the attempt, waits for the end panel, reads what it paid and presses its button back to the garage.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/campaign_bot/pilot.h"

namespace cr {
class Runtime;
}

namespace bot {

struct Attempt {
    std::string scene;
    int number = 0;                   // 1 for the first attempt at this level
    std::vector<std::string> bought;  // steps bought in the garage just before it
    int32_t moneyBefore = 0;          // unspent money when it started
    int32_t earned = 0;               // paid by the settlement
    float progress = 0;               // the bar when the settlement paid
    std::string reason;               // Finish, Out of fuel, Wrecked, Stuck, Gave up
    double gameSeconds = 0;           // from the scene's start to the end of the attempt (scaled game time)
    double realSeconds = 0;           // the same in unscaled time (slow motion stretches it)
    float furthestX = 0, startX = 0;
    float firstJumpX = 0;             // the lip of the first jump (0: the level has none)
    bool finished() const { return reason == "Finish"; }
    bool reachedFirstJump() const { return firstJumpX > 0 && furthestX >= firstJumpX; }
};

struct AttemptLimits {
    double giveUpAfterNoProgress = 30;  // game seconds without a metre of progress before the player quits
    double giveUpAfter = 300;           // game seconds in all
};

// Plays the level scene that is active now; returns with the garage loaded (or whatever scene followed).
Attempt playAttempt(cr::Runtime& runtime, Style style, const AttemptLimits& limits = {});

}  // namespace bot
