#include "vehicle/parallax_effect.h"

#include "platform/object.h"
#include "platform/render/sprite_renderer.h"
#include "platform/registry.h"

namespace game {

void ParallaxEffect::onCreate() {
    startpos = object().position().x;
    if (auto* sprite = object().getComponent<cr::SpriteRenderer>()) length = sprite->boundsSize().x;
}

void ParallaxEffect::onFixedStep() {
    const cr::GameObject* cam = Cam.get();
    if (!cam) return;
    const float cx = cam->position().x;
    const float temp = cx * (1 - Effect);
    const float dist = cx * Effect;
    const cr::Vec3 p = object().position();
    object().setPosition({startpos + dist, p.y, p.z});
    if (temp > startpos + length * 0.5f)
        startpos += length;
    else if (temp < startpos - length * 0.5f)
        startpos -= length;
}

void ParallaxEffect::describe(cr::Registry& registry) {
    registry.add<ParallaxEffect>("ParallaxEffect")
        .field("Cam", &ParallaxEffect::Cam)
        .field("Effect", &ParallaxEffect::Effect)
        .readOnly("length", &ParallaxEffect::length)
        .readOnly("startpos", &ParallaxEffect::startpos);
}

}  // namespace game
