#pragma once
// What the frame loop asks before each frame. A replay of a recorded run hooks in here: it presses the
// recorded buttons and gives the recorded frame length, so the run goes through the same runtime again.
// Window frames are put on a grid of 1/6000 s (the rest is carried into the next frame, so no time is
// lost), which lets a recording store every frame's length exactly in one or two bytes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace cr {

class Runtime;

struct FrameFeed {
    // Called before each frame; a value replaces the frame's unscaled length.
    std::function<std::optional<double>(Runtime&)> beforeFrame;
};

class FrameGrid {
public:
    static constexpr double kUnitsPerSecond = 6000;
    double next(double seconds) {
        const double wanted = seconds + carry_;
        const double units = std::max(0.0, std::round(wanted * kUnitsPerSecond));
        carry_ = wanted - units / kUnitsPerSecond;
        return units / kUnitsPerSecond;
    }

private:
    double carry_ = 0;
};

}  // namespace cr
