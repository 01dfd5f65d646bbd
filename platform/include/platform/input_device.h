#pragma once
// Which kind of device the player drove the game with last: a finger, the mouse, the keyboard or a
// gamepad. The UI records pointers and keys as they come in; the window corrects a key that a gamepad
// sent. It outlives scenes, so a level opened from the keyboard knows it at once.
#include <cstdint>

namespace cr {

class GameContext;
class Runtime;

enum class InputDevice { None, Touch, Mouse, Keyboard, Gamepad };

struct InputDeviceState {
    InputDevice last = InputDevice::None;
    uint64_t changes = 0;  // grows whenever `last` changes

    void use(InputDevice device) {
        if (device == last) return;
        last = device;
        ++changes;
    }
};

InputDeviceState& inputDevice(GameContext& runtime);
const char* inputDeviceName(InputDevice device);

}  // namespace cr
