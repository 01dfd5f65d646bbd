#include "vehicle/slow_mo.h"

#include "platform/object.h"
#include "platform/game_context.h"
#include "platform/scene.h"

namespace game {

void SlowMo::onTriggerBegin(cr::GameObject& other) {
    if (!other.compareTag("Car")) return;
    runtime().setTimeScale(SlowMoTrue);
    runtime().setPhysicsStep(SlowMoTrue * cr::kNormalPhysicsStep);  // physics keeps 50 steps per real second
}

void SlowMo::onTriggerEnd(cr::GameObject& other) {
    if (!other.compareTag("Car")) return;
    runtime().setTimeScale(1);
    runtime().setPhysicsStep(cr::kNormalPhysicsStep);
    scene().destroy(object());  // each zone works once
}

}  // namespace game
