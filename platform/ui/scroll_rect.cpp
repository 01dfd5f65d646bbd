#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/object.h"
#include "platform/runtime.h"

namespace cr {

namespace {
constexpr float kRestSpeed = 1;         // a glide slower than this (units/s) has stopped
constexpr float kSmoothingPerSecond = 10;  // how quickly the measured velocity follows the drag
}  // namespace

void ScrollRect::setVelocity(Vec2 v) { velocity_ = axes(v); }

GameObject* ScrollRect::clipObject() const {
    GameObject* v = viewport.get();
    return v ? v : &object();
}

float ScrollRect::travel(Vec2 pressPoint, Vec2 canvasPoint) const {
    const Vec2 d = canvasPoint - pressPoint;
    return std::max(horizontal ? std::fabs(d.x) : 0.0f, vertical ? std::fabs(d.y) : 0.0f);
}

bool ScrollRect::beginDrag(Vec2 pressPoint) {
    RectTransform* c = content.get();
    if (!c || dragging_) return true;
    dragging_ = true;
    pressPoint_ = pressPoint;
    contentStart_ = c->anchoredPosition;
    lastPosition_ = c->anchoredPosition;
    velocity_ = {};
    return calls_.run(*this, "onBeginDrag", onBeginDrag, true);
}

void ScrollRect::dragTo(Vec2 canvasPoint) {
    RectTransform* c = content.get();
    if (!c || !dragging_) return;
    // The pointer moves in canvas units (y down); the content in its parent's layout units (y up).
    const UiFrame parent = c->object().parent() ? frameOf(*c->object().parent()) : canvasFrame();
    const Vec2 moved = parent.toLayout(canvasPoint) - parent.toLayout(pressPoint_);
    Vec2 p = c->anchoredPosition;
    if (horizontal) p.x = contentStart_.x + moved.x;
    if (vertical) p.y = contentStart_.y + moved.y;
    c->anchoredPosition = p;
}

bool ScrollRect::endDrag() {
    if (!dragging_) return true;
    dragging_ = false;
    return calls_.run(*this, "onEndDrag", onEndDrag, false);
}

void ScrollRect::onFrame() {
    const float dt = runtime().time().unscaledDeltaTime;
    RectTransform* c = content.get();
    if (!c) {
        velocity_ = {};
        return;
    }
    if (dt <= 0) return;
    Vec2 p = c->anchoredPosition;
    if (dragging_) {
        const Vec2 measured = axes((p - lastPosition_) * (1.0f / dt));
        const float k = std::min(1.0f, dt * kSmoothingPerSecond);
        velocity_ = velocity_ + (measured - velocity_) * k;
    } else if (inertia) {
        const float keep = std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        auto glide = [&](float& v, float& at) {
            v *= keep;
            if (std::fabs(v) < kRestSpeed) v = 0;
            at += v * dt;
        };
        glide(velocity_.x, p.x);
        glide(velocity_.y, p.y);
        if (!(p == c->anchoredPosition)) c->anchoredPosition = p;
    } else {
        velocity_ = {};
    }
    lastPosition_ = c->anchoredPosition;
}

// Hidden in the middle of a drag: the drag ends, so whoever listens is not left waiting for it.
void ScrollRect::onLiveChanged(bool live) {
    if (live) return;
    velocity_ = {};
    endDrag();
}

}  // namespace cr
