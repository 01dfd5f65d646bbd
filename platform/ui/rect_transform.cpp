/*
 * Resolves where elements sit by walking from the scene root down, each frame built from its
 * parent's. Nothing is cached: rect(), size() and the local position methods repeat the walk on
 * each call, so they see the current anchors and scales.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"

namespace cr {

Vec2 UiFrame::toLayout(Vec2 canvasPoint) const {
    // An axis scaled to zero has no inverse, so it yields 0 instead of dividing by zero.
    return {scale.x != 0 ? (canvasPoint.x - origin.x) / scale.x : 0,
            scale.y != 0 ? (origin.y - canvasPoint.y) / scale.y : 0};
}

UiRect UiFrame::canvasRect() const {
    const Vec2 a = toCanvas(min), b = toCanvas(min + size);
    // The y flip, or a negative scale, can swap the corners; min and fabs restore a top-left
    // corner and a positive size.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Vec2 RectTransform::anchorReference(const UiFrame& parent) const {
    const Vec2 lo{parent.min.x + anchorMin.x * parent.size.x, parent.min.y + anchorMin.y * parent.size.y};
    const Vec2 hi{parent.min.x + anchorMax.x * parent.size.x, parent.min.y + anchorMax.y * parent.size.y};
    // Anchors 0 and 1 across a 1920 canvas with pivot 0.25 give -960 + 1920 * 0.25 = -480.
    return {lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
}

UiFrame RectTransform::frameIn(const UiFrame& parent) const {
    const Vec2 span{(anchorMax.x - anchorMin.x) * parent.size.x, (anchorMax.y - anchorMin.y) * parent.size.y};
    // With stretched anchors sizeDelta acts as a margin: a 1920 span and -200 give 1720.
    const Vec2 size = span + sizeDelta;
    const Vec2 position = anchorReference(parent) + anchoredPosition;
    const Vec2 ownScale = object().localScale();
    UiFrame frame;
    frame.size = size;
    frame.min = {-pivot.x * size.x, -pivot.y * size.y};
    // Placed with the parent's scale alone; the element's own scale enters only frame.scale, so
    // scaling leaves its pivot where it was.
    frame.origin = parent.toCanvas(position);
    frame.scale = {parent.scale.x * ownScale.x, parent.scale.y * ownScale.y};
    return frame;
}

static UiFrame parentFrameOf(const GameObject& object) {
    return object.parent() ? frameOf(*object.parent()) : canvasFrame();
}

// frameOf rather than frameIn: a Canvas's own RectTransform always spans the whole canvas.
UiRect RectTransform::rect() const { return frameOf(object()).canvasRect(); }

Vec2 RectTransform::size() const { return frameOf(object()).size; }

Vec2 RectTransform::localPosition() const { return anchorReference(parentFrameOf(object())) + anchoredPosition; }

void RectTransform::setLocalPosition(Vec2 position) {
    // The inverse of localPosition(): the anchors stay and only the offset from them changes.
    anchoredPosition = position - anchorReference(parentFrameOf(object()));
}

UiFrame childFrame(const GameObject& child, const UiFrame& parent) {
    if (auto* rt = child.getComponent<RectTransform>()) return rt->frameIn(parent);
    return parent;
}

// Walks down from the scene root; the topmost Canvas on the way starts the UI tree afresh.
static UiFrame frameFromRoot(const GameObject& object, bool& underCanvas) {
    UiFrame parent = canvasFrame();
    underCanvas = false;
    if (object.parent()) parent = frameFromRoot(*object.parent(), underCanvas);
    // A Canvas nested under another fails this test and is laid out as an ordinary child. At the
    // topmost one, the frame gathered from its ancestors is dropped.
    if (!underCanvas && object.getComponent<Canvas>()) {
        underCanvas = true;
        return canvasFrame();
    }
    return childFrame(object, parent);
}

UiFrame frameOf(const GameObject& object) {
    bool underCanvas = false;
    return frameFromRoot(object, underCanvas);
}

}  // namespace cr
