#include "vehicle/slow_mo.h"

#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace game {

constexpr float kNormalStep = 0.02f;

void SlowMo::onTriggerBegin(cr::GameObject& other) {
    if (!other.compareTag("Car")) return;
    auto& t = runtime().time();
    t.timeScale = SlowMoTrue;
    t.fixedDeltaTime = t.timeScale * kNormalStep;  // physics keeps 50 steps per real second
}

void SlowMo::onTriggerEnd(cr::GameObject& other) {
    if (!other.compareTag("Car")) return;
    auto& t = runtime().time();
    t.timeScale = 1;
    t.fixedDeltaTime = kNormalStep;
    scene().destroy(object());  // each zone works once
}

}  // namespace game
