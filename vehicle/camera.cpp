#include "vehicle/camera.h"

#include <algorithm>

#include "level/names.h"
#include "platform/object.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/animator.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "vehicle/player_move.h"
#include "platform/registry.h"

namespace game {

constexpr float kDepth = -10;

void Camera::onStart() {
    runtime().setTargetFrameRate(60);
    if (auto* view = object().getComponent<cr::OrthoCamera>()) halfWidth = view->orthographicSize * 16.0f / 9.0f;
    if (auto* found = scene().findWithTag(tags::kCar)) car = found->ref();
    if (!car) {
        runtime().log().write("error: the camera found no object tagged \"Car\"");
        return;
    }
    const cr::Vec3 c = car->position();
    object().setPosition({c.x + offset.x, c.y + offset.y, kDepth});
}

void Camera::onFrame() {
    const cr::Vec3 here = object().position();
    cr::GameObject* target = car.get();  // followed once: moving the camera leaves the car alone
    if (!target) return;
    const cr::Vec3 c = target->position();
    // The camera's x minus the offset is the car's furthest x so far, unless the car rolled back so far that
    // it would leave the view: then the camera comes back with it.
    float x = c.x > here.x - offset.x ? c.x + offset.x : here.x;
    if (halfWidth > keepInView) x = std::min(x, c.x + halfWidth - keepInView);
    object().setPosition({x, c.y + offset.y, kDepth});

    auto* pm = carMove_.on(*target, true);
    if (pm && pm->TurboBool && !cam_turbo && pm->TurboFuel > 0) {
        cam_turbo = true;
        CamTurbo();
    } else {
        cam_turbo = false;
    }
}

void Camera::CamTurbo() {
    if (auto* animator = zoom_.on(object().ref(), true)) animator->setTrigger("Turbo");
}

void Camera::describe(cr::Registry& registry) {
    registry.add<Camera>("Camera")
        .field("offset", &Camera::offset)
        .field("cam_turbo", &Camera::cam_turbo)
        .field("keepInView", &Camera::keepInView)
        .readOnly("car", &Camera::car)
        .readOnly("halfWidth", &Camera::halfWidth)
        .op("CamTurbo", &Camera::CamTurbo);
}

}  // namespace game
