#pragma once
// ReplayBar: while a recorded attempt replays, shows its caption and the way out at the top of the level
// screen; hides them once the replay has run to its end (the end panel takes over).
#include "platform/component.h"
#include "platform/ref.h"

namespace game {

class ReplayBar : public cr::Component {
public:
    cr::ObjectRef Bar;  // the caption and the leave button

    void onStart() override;
    void onFrame() override;
};

}  // namespace game
