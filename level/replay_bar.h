#pragma once
// ReplayBar: while a recorded attempt replays, shows its caption and the way out at the top of the level
// screen; hides them once the replay has run to its end (the end panel takes over).
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

namespace game {

class ReplayBar : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    cr::ObjectRef Bar;  // the caption and the leave button

    void onStart() override;
    void onFrame() override;
};

}  // namespace game
