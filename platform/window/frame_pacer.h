#pragma once
// Paces the window's frames to the target frame rate by sleeping until each frame is due (no vsync), and
// measures real frame times, clamped so a stall (a dragged window, a debugger) cannot flood the game with
// one huge step.
#include <chrono>
#include <functional>

namespace cr {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kMaxFrameSeconds = 0.1;

    // `now` and `sleepUntil` are the clock; tests pass their own.
    FramePacer(std::function<Clock::time_point()> now = Clock::now,
               std::function<void(Clock::time_point)> sleepUntil = defaultSleep)
        : now_(std::move(now)), sleep_(std::move(sleepUntil)) {}

    // Waits until the next frame is due at `fps` frames per second (0 or less: no waiting) and returns the
    // seconds since the previous frame began, within 0..kMaxFrameSeconds (the first frame: one frame's worth).
    double next(int fps);

    static void defaultSleep(Clock::time_point until);

private:
    std::function<Clock::time_point()> now_;
    std::function<void(Clock::time_point)> sleep_;
    Clock::time_point last_{}, due_{};
    bool started_ = false;
};

}  // namespace cr
