/*
 * Translates one pad's buttons and axis values into key changes. Each button or axis is a separate
 * holder in the shared KeyHolds, and only a change reported there goes out, so a key held from two
 * places comes up once, after both let go. The axes also remember their last side, which gives the
 * hysteresis and tells which key to release.
 */
#include "platform/window/gamepad_keys.h"

#include <cmath>

namespace cr {

std::string padButtonKey(PadButton button) {
    switch (button) {
        case PadButton::A: return "Space";
        case PadButton::B:
        case PadButton::Start: return "Escape";
        case PadButton::DpadUp: return "Up";
        case PadButton::DpadDown: return "Down";
        case PadButton::DpadLeft: return "Left";
        case PadButton::DpadRight: return "Right";
        case PadButton::Other: break;
    }
    return {};
}

void GamepadKeys::hold(const std::string& key, const std::string& part, bool down, std::vector<KeyChange>& out) {
    if (auto change = holds_.set(key, pad_ + "/" + part, down)) out.push_back({key, *change});
}

std::vector<KeyChange> GamepadKeys::button(PadButton b, bool down) {
    std::vector<KeyChange> out;
    const std::string key = padButtonKey(b);
    // Each button holds on its own, so B and Start can both hold "Escape".
    if (!key.empty()) hold(key, "button" + std::to_string(static_cast<int>(b)), down, out);
    return out;
}

// Between kRelease and kPress the last side decides: 0.4 gives 0 from rest but stays 1 after a
// push to the right, until the value falls to 0.35. A value that is not finite counts as rest.
int GamepadKeys::side(float value, int last) {
    if (!std::isfinite(value)) return 0;
    if (value >= kPress || (last > 0 && value > kRelease)) return 1;
    if (value <= -kPress || (last < 0 && value < -kRelease)) return -1;
    return 0;
}

std::vector<KeyChange> GamepadKeys::axis(PadAxis a, float value) {
    std::vector<KeyChange> out;
    auto stick = [&](int& last, const char* negative, const char* positive, const char* part) {
        const int now = side(value, last);
        if (now == last) return;
        // When the stick jumps straight across, the old key goes up before the new one goes down.
        if (last != 0) hold(last > 0 ? positive : negative, part, false, out);
        if (now != 0) hold(now > 0 ? positive : negative, part, true, out);
        last = now;
    };
    switch (a) {
        case PadAxis::LeftX: stick(stickX_, "Left", "Right", "stickX"); break;
        case PadAxis::LeftY: stick(stickY_, "Up", "Down", "stickY"); break;
        case PadAxis::RightTrigger: {
            const bool now = side(value, trigger_ ? 1 : 0) > 0;
            if (now != trigger_) hold("Space", "trigger", now, out);
            trigger_ = now;
            break;
        }
        case PadAxis::Other: break;
    }
    return out;
}

std::vector<KeyChange> GamepadKeys::releaseAll() {
    std::vector<KeyChange> out;
    // The slash keeps "pad1" from also releasing the holds of "pad10".
    for (auto& key : holds_.releaseHolderPrefix(pad_ + "/")) out.push_back({key, false});
    stickX_ = stickY_ = 0;
    trigger_ = false;
    return out;
}

}  // namespace cr
