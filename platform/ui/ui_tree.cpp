/*
 * Turns a scene into an ordered series of enter and leave calls on a visitor. It first gathers the
 * live root canvases and the objects where live scroll rects clip, then walks each root
 * recursively. Frame and clip pass down from parent to child, so a narrowed clip holds for that
 * subtree and does not reach siblings.
 */
#include "platform/ui/ui_tree.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/scene.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"

namespace cr {

// Rects that miss each other give zero size, not a negative one: spans 0 to 10 and 20 to 30 give x
// 20, width 0.
UiRect intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {

bool hasCanvasAbove(const GameObject& o) {
    // Starts at the parent, so a canvas does not count as above itself; one higher up counts even
    // when it is not live.
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

class Walker {
public:
    Walker(UiVisitor& visitor, std::unordered_set<const GameObject*> clippers)
        : visitor_(visitor), clippers_(std::move(clippers)) {}

    void visit(GameObject& object, const UiFrame& frame, const UiRect& clip) {
        // A slider places its fill and handle before they are laid out below it.
        for (auto* slider : object.getComponents<Slider>())
            if (slider->isLive()) slider->layoutParts();
        UiNode node{&object, frame, clip, clippers_.count(&object) > 0};
        if (node.startsClip) node.clip = intersect(clip, frame.canvasRect());
        visitor_.enter(node);
        // A hidden child is not descended into, so its own flag is enough to hide its whole
        // subtree.
        for (const auto& child : object.children())
            if (child->activeSelf() && !child->destroyed()) visit(*child, childFrame(*child, frame), node.clip);
        visitor_.leave(node);
    }

private:
    UiVisitor& visitor_;
    std::unordered_set<const GameObject*> clippers_;
};

}  // namespace

void walkUi(Scene& scene, UiVisitor& visitor) {
    std::vector<Canvas*> roots;
    for (GameObject* o : scene.allObjects()) {
        auto* canvas = o->getComponent<Canvas>();
        if (canvas && canvas->isLive() && !hasCanvasAbove(*o)) roots.push_back(canvas);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::unordered_set<const GameObject*> clippers;
    for (auto* scroll : scene.findComponents<ScrollRect>())
        if (scroll->isLive()) clippers.insert(scroll->clipObject());
    Walker walker(visitor, std::move(clippers));
    for (Canvas* canvas : roots) walker.visit(canvas->object(), canvasFrame(), UiRect{0, 0, kCanvasWidth, kCanvasHeight});
}

}  // namespace cr
