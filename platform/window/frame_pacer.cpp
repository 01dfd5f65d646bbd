#include "platform/window/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace cr {

void FramePacer::defaultSleep(Clock::time_point until) { std::this_thread::sleep_until(until); }

double FramePacer::next(int fps) {
    const auto period = fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))
                                : Clock::duration::zero();
    if (!started_) {
        started_ = true;
        last_ = now_();
        due_ = last_ + period;
        return fps > 0 ? 1.0 / fps : 1.0 / 60;
    }
    if (fps > 0 && now_() < due_) sleep_(due_);
    const auto now = now_();
    // Frames keep their cadence; one that ran a whole period late starts a new cadence instead of making
    // the next ones hurry to catch up.
    due_ += period;
    if (due_ < now) due_ = now + period;
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return std::clamp(dt, 0.0, kMaxFrameSeconds);
}

}  // namespace cr
