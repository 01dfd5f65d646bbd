#pragma once
// SlowMo: a trigger zone that slows the game while the car passes through it, then removes itself.
#include "platform/component.h"

namespace cr {
class Registry;
}

namespace game {

class SlowMo : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    static constexpr float kMaxTimeScale = 2.0f;  // scenes are refused outside (0, 2]
    float SlowMoTrue = 0.5f;  // the time scale inside the zone

    void onTriggerBegin(cr::GameObject& other) override;
    void onTriggerEnd(cr::GameObject& other) override;
};

}  // namespace game
