#include "vehicle/slow_mo.h"

#include "level/names.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace game {

void SlowMo::onTriggerBegin(cr::GameObject& other) {
    if (!other.compareTag(tags::kCar)) return;
    auto& t = runtime().time();
    t.timeScale = SlowMoTrue;
    t.fixedDeltaTime = t.timeScale * cr::kNormalFixedStep;  // physics keeps 50 steps per real second
}

void SlowMo::onTriggerEnd(cr::GameObject& other) {
    if (!other.compareTag(tags::kCar)) return;
    auto& t = runtime().time();
    t.timeScale = 1;
    t.fixedDeltaTime = cr::kNormalFixedStep;
    scene().destroy(object());  // each zone works once
}

}  // namespace game
