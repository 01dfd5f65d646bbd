#include "level/replay_bar.h"

#include "level/attempt_tape.h"
#include "platform/object.h"
#include "platform/registry.h"

namespace game {

// A replay begins with its level's load: in a level that starts without one there is no bar to hide, and the
// per-frame step has nothing to do.
void ReplayBar::onStart() {
    const auto& tape = AttemptTape::of(runtime());
    if (Bar) Bar->setActive(tape.replaying() && !tape.replayOver());
    setFrameStepHeld(!tape.replaying());
}

void ReplayBar::onFrame() {
    if (Bar && Bar->activeSelf() && AttemptTape::of(runtime()).replayOver()) Bar->setActive(false);
}

void ReplayBar::describe(cr::Registry& registry) {
    registry.add<ReplayBar>("ReplayBar").field("Bar", &ReplayBar::Bar);
}

}  // namespace game
