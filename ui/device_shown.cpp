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
    apply(wanted());
}

void DeviceShown::onFrame() {
    const bool want = wanted();
    if (want != shown_ || !applied_) apply(want);
}

bool DeviceShown::wanted() const {
    const std::string_view device = cr::inputDeviceName(cr::inputDevice(runtime()).last);  // no copy each frame
    return std::find(devices.begin(), devices.end(), device) != devices.end();
}

void DeviceShown::apply(bool show) {
    shown_ = show;
    applied_ = true;
    if (!keepLive) {
        for (const auto& target : targets)
            if (target) target->setActive(show);
        return;
    }
    for (const Look& look : looks_) {
        auto* image = look.object ? look.object->getComponent<cr::Image>() : nullptr;
        if (!image) continue;
        image->color = show ? look.color : cr::scaled(look.color, 1, 0);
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
