#pragma once
// Weapon: the car's gun zone. A walking alien that enters it is shot while the car has bullets: one bullet
// is spent and the alien loses the first of its part joints, which it takes as its death. Without bullets
// the zone does nothing.
#include "platform/component.h"

namespace cr {
class Registry;
}

namespace game {

class Weapon : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    void onTriggerBegin(cr::GameObject& other) override;
};

}  // namespace game
