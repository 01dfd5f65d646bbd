/*
 * Compares the last-used input device with a list of names and switches the targets when the
 * verdict changes. onStart records the images' looks before the first apply, so later colours are
 * worked out from the recorded ones and not from a faded image.
 */
#include "ui/device_shown.h"

#include <algorithm>
#include <string_view>

#include "platform/input_device.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/game_context.h"
#include "platform/ui/graphics.h"

namespace game {

void DeviceShown::onStart() {
    for (const auto& target : targets)
        if (target)
            if (auto* image = target->getComponent<cr::Image>())
                looks_.push_back({target, image->color, image->raycastTarget});
    input_ = &cr::inputDevice(runtime());
    judged_ = input_->last;
    apply(wanted(judged_));
}

// The device changes seldom: the list is searched only in a frame where it did.
void DeviceShown::onFrame() {
    const cr::InputDevice device = input_->last;
    // The same device as last time needs no search.
    if (device == judged_ && applied_) return;
    judged_ = device;
    const bool want = wanted(device);
    // A change between two listed devices, such as mouse to keyboard, leaves the targets
    // untouched.
    if (want != shown_ || !applied_) apply(want);
}

bool DeviceShown::wanted(cr::InputDevice device) const {
    const std::string_view name = cr::inputDeviceName(device);
    return std::find(devices.begin(), devices.end(), name) != devices.end();
}

void DeviceShown::apply(bool show) {
    shown_ = show;
    applied_ = true;
    if (!keepLive) {
        for (const auto& target : targets)
            if (target) target->setActive(show);
        return;
    }
    // Targets without an image at the start have no entry here, so keepLive leaves them as they
    // are.
    for (const Look& look : looks_) {
        auto* image = look.object ? look.object->getComponent<cr::Image>() : nullptr;
        if (!image) continue;
        image->color = show ? look.color : cr::scaled(look.color, 1, 0);
        // An image that ignored pointers at the start still ignores them when shown.
        image->raycastTarget = show && look.raycastTarget;
    }
}

void DeviceShown::describe(cr::Registry& registry) {
    registry.add<DeviceShown>("DeviceShown")
        .field("devices", &DeviceShown::devices)
        .field("targets", &DeviceShown::targets)
        .field("keepLive", &DeviceShown::keepLive)
        .property<bool>("shown", [](const DeviceShown& d) { return d.shown(); }, nullptr);
}

}  // namespace game
