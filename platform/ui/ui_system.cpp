/*
 * Turns pointer and key events into actions on the controls of one scene, and paints that scene. A
 * press finds its control by hit test and stores it in pointers_ under the pointer's id; later
 * moves and the lift act on that stored control, not on whatever lies under the pointer by then.
 * Keys are tracked in keysDown_ and hold buttons by a holder name. Hit tests, key lookup and
 * painting all use walkUi, so what is drawn last is also found first. An open drop-down list comes
 * before everything else.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/input_device.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphics.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_tree.h"

namespace cr {
namespace {

template <class T>
Ref<T> refOf(T* component) {
    // Null gives an empty Ref, so down() can store all the fields of a Target without testing
    // which one is set.
    if (!component) return {};
    return Ref<T>(std::static_pointer_cast<T>(component->shared_from_this()));
}

// Names who holds a button: pointer 2 is "pointer:2", and keys use "key:" and the name. Press and
// release must build the same string, since releaseBy and heldBy are given it to tell holders
// apart.
std::string pointerHolder(int id) { return "pointer:" + std::to_string(id); }

std::string lowerCase(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of non-ASCII text can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

template <class T>
T* liveComponent(const GameObject& o) {
    for (auto* c : o.getComponents<T>())
        if (c->isLive()) return c;
    return nullptr;
}

// Collects the hit targets in draw order, each with the part of its rectangle that is not clipped away.
class HitCollector : public UiVisitor {
public:
    struct Hit {
        GameObject* object;
        UiRect area;
    };
    void enter(const UiNode& node) override {
        for (auto* image : node.object->getComponents<Image>())
            if (image->raycastTarget && image->isLive()) {
                // One hit per object is enough, as they would share the same frame. The clip cuts
                // the area: an image from x 0 to 100 in a viewport ending at 60 takes hits only up
                // to 60.
                hits.push_back({node.object, intersect(node.frame.canvasRect(), node.clip)});
                break;
            }
    }
    std::vector<Hit> hits;
};

class PaintVisitor : public UiVisitor {
public:
    explicit PaintVisitor(UiPainter& painter) : painter_(painter) {}
    void enter(const UiNode& node) override {
        // The clip is pushed before the object's own parts are painted, so it applies to them too;
        // leave() pops it under the same condition, which keeps the pushes and pops paired.
        if (node.startsClip) painter_.pushClip(node.clip);
        const GameObject& o = *node.object;
        // On one object: images, then texts over them, then a drop-down's caption.
        for (auto* image : o.getComponents<Image>())
            if (image->isLive()) image->paint(painter_, node.frame);
        for (auto* text : o.getComponents<Text>())
            if (text->isLive()) text->paint(painter_, node.frame);
        for (auto* dropdown : o.getComponents<Dropdown>())
            if (dropdown->isLive()) dropdown->paintCaption(painter_, node.frame);
    }
    void leave(const UiNode& node) override {
        if (node.startsClip) painter_.popClip();
    }

private:
    UiPainter& painter_;
};

// Starts at the parent, and passes over a scroll view without content in favour of one further up.
ScrollRect* scrollAbove(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (auto* scroll = liveComponent<ScrollRect>(*p); scroll && scroll->content) return scroll;
    return nullptr;
}

// Not limited to 0..1, as Slider::dragTo clamps it: with r.x 100 and r.w 200, x 150 gives 0.25 and
// x 350 gives 1.25. A rectangle without width gives 0 and avoids the division.
float sliderFraction(const Slider& slider, Vec2 p) {
    const UiRect r = frameOf(slider.object()).canvasRect();
    return r.w > 0 ? (p.x - r.x) / r.w : 0;
}

// Collects the live buttons bound to a key, in draw order.
class KeyBindingCollector : public UiVisitor {
public:
    explicit KeyBindingCollector(const std::string& key) : key_(key) {}
    void enter(const UiNode& node) override {
        for (auto* b : node.object->getComponents<Button>())
            if (b->isLive() && b->boundTo(key_)) found.push_back(b);
    }
    std::vector<Button*> found;

private:
    // A reference, so the string must outlive the collector.
    const std::string& key_;
};

}  // namespace

Button* UiSystem::topmostBoundButton(const std::string& keyName) {
    KeyBindingCollector collector(keyName);
    walkUi(scene_, collector);
    return collector.found.empty() ? nullptr : collector.found.back();
}

GameObject* UiSystem::raycast(Vec2 p) {
    HitCollector collector;
    walkUi(scene_, collector);
    // Hits are in draw order, so the backward walk meets the topmost one first.
    for (auto it = collector.hits.rbegin(); it != collector.hits.rend(); ++it)
        if (it->area.contains(p)) return it->object;
    return nullptr;
}

UiSystem::Target UiSystem::targetAt(Vec2 p) {
    Target t;
    for (GameObject* o = raycast(p); o; o = o->parent()) {
        t.object = o;
        // A button that is not interactable still takes the pointer (and ignores it).
        if ((t.button = liveComponent<Button>(*o))) return t;
        if ((t.dropdown = liveComponent<Dropdown>(*o))) return t;
        if ((t.scroll = liveComponent<ScrollRect>(*o))) return t;
        // A slider that is not interactable is passed over and the search goes on upwards, unlike
        // such a button.
        if (auto* slider = liveComponent<Slider>(*o); slider && slider->interactable) {
            t.slider = slider;
            return t;
        }
        // Tested after the controls, so one on the canvas object itself is still found. Ending
        // here returns an empty Target, without the last object looked at.
        if (o->getComponent<Canvas>()) break;
    }
    return {};
}

GameObject* UiSystem::controlAt(Vec2 p) { return targetAt(p).object; }

Dropdown* UiSystem::openDropdown() {
    // open_ may name a list that is gone or was closed elsewhere; it is dropped here, so callers
    // get an open list or null.
    Dropdown* d = open_.get();
    if (d && d->isOpen()) return d;
    open_.reset();
    return nullptr;
}

void UiSystem::pointer(int id, PointerPhase phase, Vec2 p) {
    if (phase == PointerPhase::Down) inputDevice(scene_.runtime()).use(id == 0 ? InputDevice::Mouse : InputDevice::Touch);
    switch (phase) {
        case PointerPhase::Down: down(id, p); break;
        case PointerPhase::Move: move(id, p); break;
        case PointerPhase::Up: up(id, p); break;
    }
}

// Every call below may replace the scene and with it this system: state is settled before each call,
// and nothing of `this` is touched after a call that reports so.
void UiSystem::down(int id, Vec2 p) {
    if (pointers_.count(id)) {  // the lift of the last press never came
        Runtime& runtime = scene_.runtime();
        const Scene* scene = &scene_;
        up(id, p);
        if (runtime.activeScene() != scene) return;
    }
    Capture cap;
    cap.pressPoint = p;
    if (Dropdown* list = openDropdown()) {
        // While a list is open, a press on a row picks it on lift; a press anywhere else only closes it.
        cap.row = list->optionAt(p, frameOf(list->object()).canvasRect());
        if (cap.row >= 0)
            cap.list = refOf(list);
        else
            list->setOpen(false);
        // Stored even when no row was hit: the lift then finds a capture with nothing in it and
        // does nothing, rather than reaching a control under the list.
        pointers_[id] = cap;
        return;
    }
    const Target t = targetAt(p);
    cap.button = refOf(t.button);
    cap.slider = refOf(t.slider);
    cap.dropdown = refOf(t.dropdown);
    cap.scroll = refOf(t.scroll);
    // Stored before the control is called, since pressBy or dragTo may run calls that replace the
    // scene. A drop-down needs no call here, as it opens on lift.
    pointers_[id] = cap;
    if (t.button) {
        t.button->pressBy(pointerHolder(id));
    } else if (t.slider) {
        t.slider->dragTo(sliderFraction(*t.slider, p));
    } else if (t.scroll) {
        t.scroll->stopMotion();
    }
}

void UiSystem::move(int id, Vec2 p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Capture& cap = it->second;
    if (Button* button = cap.button.get()) {
        // A press on a button inside a scroll view that turns into a drag belongs to the scroll view.
        ScrollRect* scroll = scrollAbove(button->object());
        // A travel of 9 units is still a press and one of 10 starts the drag.
        if (!scroll || scroll->travel(cap.pressPoint, p) < kDragThreshold) return;
        cap.button.reset();
        cap.scroll = refOf(scroll);
        // Copied out, because cap lies in pointers_ and must not be read after releaseBy. The
        // false passed there ends the press without a click.
        const Vec2 from = cap.pressPoint;
        if (!button->releaseBy(pointerHolder(id), false)) return;
        if (!scroll->beginDrag(from)) return;
        scroll->dragTo(p);
        return;
    }
    if (Slider* slider = cap.slider.get()) {
        slider->dragTo(sliderFraction(*slider, p));
        return;
    }
    if (ScrollRect* scroll = cap.scroll.get()) {
        if (!scroll->isDragging()) {
            if (scroll->travel(cap.pressPoint, p) < kDragThreshold) return;
            // The drag starts from the press point, not from p, so the distance covered before the
            // threshold is not lost.
            if (!scroll->beginDrag(cap.pressPoint)) return;
        }
        scroll->dragTo(p);
    }
}

void UiSystem::up(int id, Vec2 p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Copied and erased first: the calls below may replace the scene, and the pointer must already
    // count as lifted by then.
    const Capture cap = it->second;
    pointers_.erase(it);
    if (Button* button = cap.button.get()) {
        // Uses the full hit test, so a button that has since been covered by another image is not
        // clicked.
        const bool over = targetAt(p).button == button;
        button->releaseBy(pointerHolder(id), over);
    } else if (ScrollRect* scroll = cap.scroll.get()) {
        if (scroll->isDragging()) scroll->dragTo(p);
        scroll->endDrag();
    } else if (Dropdown* dropdown = cap.dropdown.get()) {
        if (targetAt(p).dropdown != dropdown) return;
        // Another list can have opened since this press, for instance when two pointers pressed
        // two drop-downs and the other lifted first.
        if (Dropdown* other = openDropdown(); other && other != dropdown) other->setOpen(false);
        dropdown->setOpen(!dropdown->isOpen());
        open_ = dropdown->isOpen() ? cap.dropdown : Ref<Dropdown>();
    } else if (Dropdown* list = cap.list.get()) {
        // The lift must be on the row that was pressed; sliding to another row picks nothing and
        // leaves the list open.
        if (!list->isOpen() || list->optionAt(p, frameOf(list->object()).canvasRect()) != cap.row) return;
        list->setOpen(false);
        open_.reset();
        list->choose(cap.row);
    }
}

void UiSystem::key(const std::string& keyName, bool down) {
    const std::string name = lowerCase(keyName);
    const std::string holder = "key:" + name;
    std::vector<Ref<Button>> buttons;
    if (down) {
        if (!keysDown_.insert(name).second) return;  // a repeat of a key already down
        inputDevice(scene_.runtime()).use(InputDevice::Keyboard);
        // A key presses the button the player sees on top: with the pause panel open, Escape resumes
        // instead of pausing again through the pause button underneath.
        if (Button* top = topmostBoundButton(name)) top->pressBy(holder);
    } else {
        if (keysDown_.erase(name) == 0) return;
        // Searched by holder, not by key binding, so the button that took the press is released
        // even if another is on top by now. The Refs are gathered first because a release may
        // destroy other buttons in the list.
        for (auto* b : scene_.findComponents<Button>())
            if (b->heldBy(holder)) buttons.push_back(refOf(b));
        for (auto& b : buttons)
            if (b && !b->releaseBy(holder, true)) return;
    }
}

void UiSystem::releaseAll() {
    // Both sets are emptied before any release, so calls made by a release find no pointer or key
    // still down. The clear() calls matter because a moved-from container is not promised to be
    // empty.
    const auto pointers = std::move(pointers_);
    const auto keys = std::move(keysDown_);
    pointers_.clear();
    keysDown_.clear();
    std::vector<std::pair<Ref<Button>, std::string>> buttons;
    std::vector<Ref<ScrollRect>> scrolls;
    for (const auto& [id, cap] : pointers) {
        if (cap.button) buttons.emplace_back(cap.button, pointerHolder(id));
        if (cap.scroll) scrolls.push_back(cap.scroll);
    }
    for (const auto& key : keys)
        for (auto* b : scene_.findComponents<Button>())
            if (b->heldBy("key:" + key)) buttons.emplace_back(refOf(b), "key:" + key);
    // Released with false, so no button is clicked. Pressed sliders and drop-downs are just
    // forgotten, and an open list stays open.
    for (auto& [b, holder] : buttons)
        if (b && !b->releaseBy(holder, false)) return;
    for (auto& s : scrolls)
        if (s && !s->endDrag()) return;
}

void UiSystem::paint(UiPainter& painter) {
    PaintVisitor visitor(painter);
    walkUi(scene_, visitor);
    // Painted after the whole tree, so the list covers everything, matching down(), where it gets
    // the press first.
    if (Dropdown* list = openDropdown()) list->paintList(painter, frameOf(list->object()));
}

UiSystem* uiSystemOf(Scene& scene) { return scene.system<UiSystem>(); }

UiInput* uiInputOf(Scene& scene) { return uiSystemOf(scene); }

}  // namespace cr
