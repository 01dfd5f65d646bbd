#include "level/replay_bar.h"

#include "level/attempt_tape.h"
#include "platform/object.h"
#include "platform/registry.h"

namespace game {

void ReplayBar::onStart() {
    const auto& tape = AttemptTape::of(runtime());
    if (Bar) Bar->setActive(tape.replaying() && !tape.replayOver());
}

void ReplayBar::onFrame() {
    if (Bar && Bar->activeSelf() && AttemptTape::of(runtime()).replayOver()) Bar->setActive(false);
}

void ReplayBar::describe(cr::Registry& registry) {
    registry.add<ReplayBar>("ReplayBar").field("Bar", &ReplayBar::Bar);
}

}  // namespace game
