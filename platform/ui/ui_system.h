#pragma once
// The UI of one scene: pointers and keys in (UiInput), painting out, hit-testing between them.
//
// A pointer goes to the topmost image that takes hits (raycastTarget) under it, in draw order, outside any
// hidden panel and inside its scroll view's viewport; from there up the parents, the first Button, Dropdown,
// ScrollRect or interactable Slider handles it. An image with no control above it blocks the pointer.
// Each pointer id keeps what it pressed until it is lifted: a Button is released on lift (clicked only
// when lifted over it), a drag that starts on a Button inside a scroll view passes to the scroll view.
// A key presses every shown Button bound to it and lets go when it is up.
#include <map>
#include <set>
#include <string>

#include "platform/ref.h"
#include "platform/scene_system.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

class Button;
class Dropdown;
class GameObject;
class Registry;
class Runtime;
class ScriptActions;
class ScrollRect;
class Slider;

class UiSystem : public SceneSystem, public UiInput {
public:
    explicit UiSystem(Scene& scene) : scene_(scene) {}

    void pointer(int id, PointerPhase phase, Vec2 canvasPosition) override;
    void key(const std::string& keyName, bool down) override;
    void paint(UiPainter& painter) override;
    void releaseAll() override;

    // The object of the topmost image that takes hits at a canvas point, or nullptr.
    GameObject* raycast(Vec2 canvasPoint);
    // The live button bound to a key that is drawn on top of the others, if any.
    Button* topmostBoundButton(const std::string& keyName);
    // The object of the control that a pointer pressed there would reach, or nullptr.
    GameObject* controlAt(Vec2 canvasPoint);

    // Canvas units a pointer must travel before a press becomes a drag of a scroll view.
    static constexpr float kDragThreshold = 10;

private:
    struct Target {
        Button* button = nullptr;
        Slider* slider = nullptr;
        Dropdown* dropdown = nullptr;
        ScrollRect* scroll = nullptr;
        GameObject* object = nullptr;
    };
    struct Capture {
        Vec2 pressPoint;
        Ref<Button> button;
        Ref<Slider> slider;
        Ref<Dropdown> dropdown;
        Ref<ScrollRect> scroll;
        Ref<Dropdown> list;  // a row of an open drop-down list
        int row = -1;
    };

    Target targetAt(Vec2 canvasPoint);
    Dropdown* openDropdown();
    void down(int id, Vec2 p);
    void move(int id, Vec2 p);
    void up(int id, Vec2 p);

    Scene& scene_;
    std::map<int, Capture> pointers_;
    std::set<std::string> keysDown_;  // lower case
    Ref<Dropdown> open_;
};

// The UI input of a scene (nullptr when the UI is not installed).
UiInput* uiInputOf(Scene& scene);
UiSystem* uiSystemOf(Scene& scene);

// Every UI component type: Canvas, RectTransform, Text, Image, Button, Slider, Dropdown, ScrollRect.
void registerUiComponents(Registry& registry);
// A UI system on every scene, and the script actions `press OBJECT` and `release OBJECT`.
void installUi(Runtime& runtime, ScriptActions& actions);

}  // namespace cr
