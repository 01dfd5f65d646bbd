#pragma once
// Canvas and RectTransform: where UI elements sit.
//
// Layout space (anchors, pivot, sizeDelta, anchoredPosition, localPosition) is y-up, in canvas units:
// anchor (0, 0) is the bottom-left corner of the parent's rectangle, (1, 1) its top-right, and a positive
// anchoredPosition.y moves an element up. Canvas space (UiRect from rect(), pointers, the painter) is the
// 1920×1080 reference canvas with its origin at the top-left and y down.
//
// An element's rectangle comes from its parent's: the anchors pick two points of the parent's rectangle,
// sizeDelta is added to the distance between them, and the pivot (0..1 within the element) sits at
// anchoredPosition from the anchors' reference point (the anchors mixed by the pivot). The root of a UI
// tree is an object with a Canvas: its rectangle is always the whole canvas. Below it, an object without a
// RectTransform is a plain container with its parent's rectangle. The object's local scale scales the
// element and everything below it about its pivot; its rotation turns only the images drawn (needles),
// never the layout or hit-testing. The object's position is not used: UI objects are placed by their
// RectTransform.
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

class GameObject;

// A root of UI, drawn over the world. Canvases draw by sortOrder (higher on top), then in scene order.
class Canvas : public Component {
public:
    int sortOrder = 0;
};

// Where an element sits: its own rectangle in its layout space (relative to its pivot, y up) and the map
// from that space to the canvas (y down).
struct UiFrame {
    Vec2 min{-kCanvasWidth / 2, -kCanvasHeight / 2};  // bottom-left corner, relative to the pivot
    Vec2 size{kCanvasWidth, kCanvasHeight};           // unscaled width and height
    Vec2 origin{kCanvasWidth / 2, kCanvasHeight / 2};  // canvas position of the pivot
    Vec2 scale{1, 1};                                 // canvas units per layout unit

    Vec2 toCanvas(Vec2 layoutPoint) const { return {origin.x + layoutPoint.x * scale.x, origin.y - layoutPoint.y * scale.y}; }
    Vec2 toLayout(Vec2 canvasPoint) const;
    UiRect canvasRect() const;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, sizeDelta{100, 100}, anchoredPosition{0, 0};

    UiRect rect() const;  // the resolved rectangle on the canvas (top-left, size), scale included
    Vec2 size() const;    // resolved width and height in layout units (before scale)
    void setAnchoredPosition(Vec2 position) { anchoredPosition = position; }
    Vec2 getAnchoredPosition() const { return anchoredPosition; }
    // The pivot's position relative to the parent rectangle's pivot, layout units.
    Vec2 localPosition() const;
    void setLocalPosition(Vec2 position);

    // This element's frame inside a parent frame (layout only; no visibility test).
    UiFrame frameIn(const UiFrame& parent) const;
    // The anchors' reference point in the parent's layout space; localPosition = it + anchoredPosition.
    Vec2 anchorReference(const UiFrame& parent) const;
};

// The whole reference canvas (the frame of every root Canvas).
inline UiFrame canvasFrame() { return {}; }
// The frame of `child` given its parent's: its RectTransform's, or the parent's own for a plain container.
UiFrame childFrame(const GameObject& child, const UiFrame& parent);
// The frame of any object, from the topmost Canvas above it (or the whole canvas when there is none).
UiFrame frameOf(const GameObject& object);

}  // namespace cr
