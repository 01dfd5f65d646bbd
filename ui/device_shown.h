#pragma once
// DeviceShown: shows its targets only while the player drives the game with one of `devices`
// ("touch", "mouse", "keyboard", "gamepad", "none" before any input). With keepLive the targets stay in
// play and are only made see-through and deaf to pointers: the on-screen pedals, which the keys press,
// vanish for a keyboard player and a touch brings them back. `devices` is read at the start and at each
// change of device.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/input_device.h"
#include "platform/ref.h"
#include "platform/ui/ui_bridge.h"

namespace cr {
class Registry;
}

namespace game {

class DeviceShown : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    std::vector<std::string> devices;
    std::vector<cr::ObjectRef> targets;
    bool keepLive = false;

    bool shown() const { return shown_; }

    void onStart() override;
    void onFrame() override;

private:
    struct Look {
        cr::ObjectRef object;
        cr::Color color;
        bool raycastTarget = true;
    };
    bool wanted(cr::InputDevice device) const;
    void apply(bool show);

    std::vector<Look> looks_;  // each target image's own colour, kept while it is see-through
    bool shown_ = true;
    bool applied_ = false;
    const cr::InputDeviceState* input_ = nullptr;  // outlives the scene
    cr::InputDevice judged_ = cr::InputDevice::None;  // the device the targets were last judged for
};

}  // namespace game
