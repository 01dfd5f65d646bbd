#pragma once
// While a recorded run is replayed, the car is set up from the recording rather than from the stored
// grid, and nothing of the replayed level reaches the preferences store (a replay pays nothing).
#include <array>

#include "state/save.h"

namespace game {

struct ReplaySetup {
    bool active = false;  // the scene being created or run is a replay
    int carIndex = 0;
    std::array<float, kSlotCount> upgrades{};
    int32_t level = 1;  // the record's level number when the run was recorded
};

}  // namespace game
