#pragma once
// The app counts as paused while the window is minimised, the app is in the background, or the window
// has lost focus; the game hears one notification when that starts and one when all of it is over.
#include <optional>

namespace cr {

class PauseState {
public:
    enum class Reason { Minimised, Background, Unfocused };

    // The notification to send (true: paused, false: back), or none when nothing changed for the game.
    std::optional<bool> set(Reason reason, bool on) {
        (reason == Reason::Minimised ? minimised_ : reason == Reason::Background ? background_ : unfocused_) = on;
        const bool now = minimised_ || background_ || unfocused_;
        if (now == paused_) return std::nullopt;
        paused_ = now;
        return now;
    }
    bool paused() const { return paused_; }

private:
    bool minimised_ = false, background_ = false, unfocused_ = false;
    bool paused_ = false;
};

}  // namespace cr
