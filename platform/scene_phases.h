#pragma once
// The physics phases of a scene for a driver that steps it outside Runtime::frame (the physics benchmark).
// Internal to the runtime: game code never drives a scene.
#include "platform/scene.h"

namespace cr {

struct ScenePhases {
    static void fixedStep(Scene& scene, float dt) { scene.fixedStep(dt); }
    static void afterFixedSteps(Scene& scene) { scene.afterFixedSteps(); }
};

}  // namespace cr
