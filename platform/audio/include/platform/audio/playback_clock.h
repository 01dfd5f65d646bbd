#pragma once
// The game's own view of one playing sound: where in the clip it is, in seconds of clip time. It moves by
// unscaled frame time × pitch, with or without a sound device, so "is it still playing?" has the same
// answer in a headless run as in the window. A looping clip wraps; a clip that does not loop (or whose
// looping was switched off during a pass) stops at the end of the pass it is in.
#include <cmath>

namespace cr {

class PlaybackClock {
public:
    // Starts from the beginning; a clip of length 0 (unreadable) never plays.
    void start(double clipLength) {
        length_ = clipLength;
        position_ = 0;
        playing_ = clipLength > 0;
    }
    void stop() {
        playing_ = false;
        position_ = 0;
    }
    void advance(double seconds, double pitch, bool loop) {
        if (!playing_ || !(seconds > 0) || !(pitch > 0)) return;
        position_ += seconds * pitch;
        if (position_ < length_) return;
        if (loop)
            position_ = std::fmod(position_, length_);
        else
            stop();
    }
    bool playing() const { return playing_; }
    double position() const { return position_; }

private:
    double length_ = 0;
    double position_ = 0;
    bool playing_ = false;
};

}  // namespace cr
