#pragma once
// Camera: follows the car's furthest point to the right (never scrolling back), follows it up and down,
// and fires the turbo zoom while the turbo burns.
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace game {

class Camera : public cr::Component {
public:
    cr::Vec2 offset{4, 0.9f};  // where the camera stands relative to the car
    bool cam_turbo = false;    // turbo-zoom latch

    void CamTurbo();
    void onStart() override;
    void onFrame() override;

    cr::ObjectRef car;
};

}  // namespace game
