#include "level/replay_bar.h"

#include "level/attempt_tape.h"
#include "platform/object.h"

namespace game {

void ReplayBar::onStart() {
    const auto& tape = AttemptTape::of(runtime());
    if (Bar) Bar->setActive(tape.replaying() && !tape.replayOver());
}

void ReplayBar::onFrame() {
    if (Bar && Bar->activeSelf() && AttemptTape::of(runtime()).replayOver()) Bar->setActive(false);
}

}  // namespace game
