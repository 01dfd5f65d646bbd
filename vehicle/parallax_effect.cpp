/*
 * Shifts a layer with the camera each physics step and moves its base x by whole layer widths.
 * onCreate() takes the base and the width that onFixedStep() works with, and inWorldPlace() tells
 * it when the plain local write will do. Without a sprite the length stays 0 and the base never
 * moves.
 */
#include "vehicle/parallax_effect.h"

#include "platform/object.h"
#include "platform/render/sprite_renderer.h"
#include "platform/registry.h"

namespace game {

void ParallaxEffect::onCreate() {
    startpos = object().position().x;
    if (auto* sprite = object().getComponent<cr::SpriteRenderer>()) length = sprite->boundsSize().x;
}

namespace {

// At the origin, unturned and unscaled: a point keeps its coordinates through this object.
bool plain(const cr::GameObject& o) {
    const cr::Vec3 p = o.localPosition();
    const cr::Vec2 s = o.localScale();
    return p.x == 0 && p.y == 0 && p.z == 0 && o.localRotation() == 0 && s.x == 1 && s.y == 1;
}

}  // namespace

bool ParallaxEffect::inWorldPlace() {
    const cr::GameObject* parent = object().parent();
    if (!parent) return true;
    const unsigned version = parent->transformVersion();
    if (!parentsKnown_ || parent != parent_ || version != parentVersion_) {
        parentsPlain_ = true;
        // The walk stops at the first parent that is not plain. The answer is kept until the
        // direct parent or its version changes.
        for (const cr::GameObject* o = parent; o && parentsPlain_; o = o->parent()) parentsPlain_ = plain(*o);
        parent_ = parent;
        parentVersion_ = version;
        parentsKnown_ = true;
    }
    return parentsPlain_;
}

void ParallaxEffect::onFixedStep() {
    const cr::GameObject* cam = Cam.get();
    if (!cam) return;
    const float cx = cam->position().x;
    // temp is the camera's x less the layer's shift. With Effect 0.5, width 20 and base 0, a
    // camera at 21 puts the layer at 10.5; temp, also 10.5, is past 10, so the base becomes 20 for
    // the next step.
    const float temp = cx * (1 - Effect);
    const float dist = cx * Effect;
    cr::GameObject& self = object();
    if (inWorldPlace()) {
        const cr::Vec3 p = self.localPosition();
        self.setLocalPosition({startpos + dist, p.y, p.z});
    } else {
        const cr::Vec3 p = self.position();
        self.setPosition({startpos + dist, p.y, p.z});
    }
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
