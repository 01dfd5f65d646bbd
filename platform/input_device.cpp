/*
 * Reaches the input device state through the runtime's shared storage and turns a device value
 * into its lowercase name.
 */
#include "platform/input_device.h"

#include "platform/runtime.h"

namespace cr {

InputDeviceState& inputDevice(GameContext& runtime) { return runtime.shared<InputDeviceState>(); }

const char* inputDeviceName(InputDevice device) {
    switch (device) {
        case InputDevice::Touch: return "touch";
        case InputDevice::Mouse: return "mouse";
        case InputDevice::Keyboard: return "keyboard";
        case InputDevice::Gamepad: return "gamepad";
        case InputDevice::None: break;
    }
    // A value outside the enumerators also ends up here.
    return "none";
}

}  // namespace cr
