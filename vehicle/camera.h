#pragma once
// Camera: follows the car's furthest point to the right, follows it up and down, and fires the turbo zoom
// while the turbo burns. It scrolls back only as far as needed to keep a car that rolls back in view.
#include "platform/component.h"
#include "platform/component_cache.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace cr {
class Animator;
}

namespace cr {
class Registry;
}

namespace game {

class PlayerMove;

class Camera : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    cr::Vec2 offset{4, 0.9f};  // where the camera stands relative to the car
    bool cam_turbo = false;    // turbo-zoom latch
    float keepInView = 3;      // a rolling-back car stays at least this far inside the view's left edge

    void CamTurbo();
    void onStart() override;
    void onFrame() override;

    float viewHalfWidth() const { return halfWidth; }  // of the view, from its OrthoCamera (16:9); 0 without one

private:
    // state the code fills itself (reported, never set from outside)
    cr::ObjectRef car;
    float halfWidth = 0;  // of the view, from the camera object's OrthoCamera (16:9); 0 without one

    cr::ComponentCache<PlayerMove> carMove_;  // found once, not every frame
    cr::ComponentCache<cr::Animator> zoom_;
};

}  // namespace game
