#include "vehicle/slow_mo.h"

#include "level/names.h"
#include "platform/object.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/registry.h"

namespace game {

void SlowMo::onTriggerBegin(cr::GameObject& other) {
    if (!other.compareTag(tags::kCar)) return;
    runtime().setTimeScale(SlowMoTrue);
    runtime().setPhysicsStep(SlowMoTrue * cr::kNormalPhysicsStep);  // physics keeps 50 steps per real second
}

void SlowMo::onTriggerEnd(cr::GameObject& other) {
    if (!other.compareTag(tags::kCar)) return;
    runtime().setTimeScale(1);
    runtime().setPhysicsStep(cr::kNormalPhysicsStep);
    scene().destroy(object());  // each zone works once
}

void SlowMo::describe(cr::Registry& registry) {
    // The time scale inside the zone also sets the physics step: 0 would freeze the level for good, a negative
    // value run it backwards, and a large one make steps too long for the physics.
    registry.add<SlowMo>("SlowMo").property<float>(
        "SlowMoTrue", [](const SlowMo& s) { return s.SlowMoTrue; },
        [](SlowMo& s, float v) {
            if (!(v > 0 && v <= SlowMo::kMaxTimeScale))
                throw cr::FieldError("must be above 0 and at most " + std::to_string(SlowMo::kMaxTimeScale).substr(0, 3));
            s.SlowMoTrue = v;
        });
}

}  // namespace game
