#pragma once
// Walks the UI in draw order: root canvases by sortOrder (scene order among equals), and within one
// canvas the shown objects depth first (a parent before its children, later siblings after, so on top).
// Painting and hit-testing both walk this way, so the pointer reaches what the player sees on top.
#include "platform/ui/rect_transform.h"

namespace cr {

class Scene;
class GameObject;

struct UiNode {
    GameObject* object = nullptr;
    UiFrame frame;
    UiRect clip{0, 0, kCanvasWidth, kCanvasHeight};  // where this object may draw and be hit
    bool startsClip = false;                          // a scroll view's viewport: clip begins here
};

class UiVisitor {
public:
    virtual ~UiVisitor() = default;
    virtual void enter(const UiNode& node) = 0;
    virtual void leave(const UiNode& /*node*/) {}
};

void walkUi(Scene& scene, UiVisitor& visitor);

UiRect intersect(const UiRect& a, const UiRect& b);

}  // namespace cr
