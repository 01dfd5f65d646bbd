#pragma once
// ScrollRect: a view whose content the player drags (horizontally unless told otherwise). While dragged,
// the content follows the pointer and the velocity is measured (canvas units per second, smoothed). Let
// go with inertia on, it glides on, its velocity decaying by decelerationRate per second, until it is
// below 1 unit/s; with inertia off it stops at once. A touch stops a glide. The content is not held
// inside the view: its owner keeps it in range (the car carousel snaps it onto a panel). Frame time is
// unscaled, so a paused game still scrolls. The viewport (or the scroll view itself) clips the content.
// onBeginDrag gets true and onEndDrag false, for an operation taking a bool (the carousel's Scrolling).
#include <vector>

#include "platform/component.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_call.h"

namespace cr {

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    ObjectRef viewport;
    bool horizontal = true, vertical = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of the velocity left after one second of gliding
    std::vector<UiCall> onBeginDrag, onEndDrag;

    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v);  // a glide started by code (only the axes that scroll)
    void setInertia(bool on) { inertia = on; }
    bool getInertia() const { return inertia; }
    bool isDragging() const { return dragging_; }
    // What clips the content: the viewport, or this object when there is none.
    GameObject* clipObject() const;

    // --- driven by the pointer (UiSystem); the bools are false when a call replaced the scene ---
    void stopMotion() { velocity_ = {}; }
    // How far a pointer has moved from pressPoint along the axes that scroll, canvas units.
    float travel(Vec2 pressPoint, Vec2 canvasPoint) const;
    bool beginDrag(Vec2 pressPoint);
    void dragTo(Vec2 canvasPoint);
    bool endDrag();

    void onFrame() override;
    void onLiveChanged(bool live) override;

private:
    Vec2 axes(Vec2 v) const { return {horizontal ? v.x : 0, vertical ? v.y : 0}; }
    bool dragging_ = false;
    Vec2 pressPoint_;     // canvas
    Vec2 contentStart_;   // content anchoredPosition when the drag began
    Vec2 lastPosition_;   // content anchoredPosition at the previous frame
    Vec2 velocity_;
    UiCallRunner calls_;
};

}  // namespace cr
