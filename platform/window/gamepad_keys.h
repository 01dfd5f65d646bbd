#pragma once
// Gamepads act as the keyboard does: d-pad or left stick right → "Right", left → "Left", up → "Up",
// down → "Down"; A or the right trigger → "Space"; B or Start → "Escape".
#include <string>
#include <vector>

#include "platform/window/key_holds.h"

namespace cr {

enum class PadButton { A, B, Start, DpadUp, DpadDown, DpadLeft, DpadRight, Other };
enum class PadAxis { LeftX, LeftY, RightTrigger, Other };

struct KeyChange {
    std::string key;
    bool down;
    bool operator==(const KeyChange&) const = default;
};

// The key a button stands for ("" for none).
std::string padButtonKey(PadButton button);

// Turns one pad's buttons and axes into key changes, with a dead zone and hysteresis on the axes so a
// resting or wobbling stick does not chatter.
class GamepadKeys {
public:
    static constexpr float kPress = 0.5f, kRelease = 0.35f;

    GamepadKeys(KeyHolds& holds, std::string padName) : holds_(holds), pad_(std::move(padName)) {}
    std::vector<KeyChange> button(PadButton button, bool down);
    // `value` from -1 to 1 (triggers 0 to 1); stick y grows downwards, as SDL reports it.
    std::vector<KeyChange> axis(PadAxis axis, float value);
    // The pad went away: everything it held comes up.
    std::vector<KeyChange> releaseAll();

private:
    void hold(const std::string& key, const std::string& part, bool down, std::vector<KeyChange>& out);
    // Which side (-1, 0, 1) an axis is pushed to, with hysteresis against its last side.
    static int side(float value, int last);

    KeyHolds& holds_;
    std::string pad_;
    int stickX_ = 0, stickY_ = 0;
    bool trigger_ = false;
};

}  // namespace cr
