// Registration of the UI component types, the per-scene UI system, and the runner's press and release.
#include <memory>
#include "platform/ui/ui_call_codec.h"

#include "platform/registry.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_table.h"
#include "platform/ui/ui_codecs.h"
#include "platform/ui/ui_system.h"

namespace cr {

// The strings here are the names that data files and UI calls use: invoke() compares the type name
// and looks up the .op name, so "Slider.setValue" works through the entries below. Renaming a
// string breaks the data that uses it, even though the C++ still builds.
void registerUiComponents(Registry& registry) {
    registry.add<Canvas>("Canvas").field("sortOrder", &Canvas::sortOrder);
    registry.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .property<Vec2>("size", [](const RectTransform& r) { return r.size(); }, nullptr)
        .property<Vec2>("localPosition", [](const RectTransform& r) { return r.localPosition(); }, nullptr);
    registry.add<Text>("Text")
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("align", &Text::align)
        .field("wrap", &Text::wrap)
        .field("bold", &Text::bold);
    registry.add<Image>("Image")
        .field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget)
        .field("preserveAspect", &Image::preserveAspect);
    registry.add<Button>("Button")
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .field("onClick", &Button::onClick)
        .field("keys", &Button::keys)
        .field("interactable", &Button::interactable)
        .field("duringReplay", &Button::duringReplay)
        .property<bool>("pressed", [](const Button& b) { return b.isPressed(); }, nullptr);
    // The value field is bound to the member itself, not to setValue, which is why
    // Slider::getValue clamps on reading. The setValue operation takes the clamping path and lays
    // out the parts, without running onValueChanged.
    registry.add<Slider>("Slider")
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("interactable", &Slider::interactable)
        .field("fill", &Slider::fill)
        .field("handle", &Slider::handle)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("setValue", &Slider::setValue);
    registry.add<Dropdown>("Dropdown")
        .field("options", &Dropdown::options)
        .field("value", &Dropdown::value)
        .field("onValueChanged", &Dropdown::onValueChanged)
        .field("fontSize", &Dropdown::fontSize)
        .field("textColor", &Dropdown::textColor)
        .field("listColor", &Dropdown::listColor)
        .field("highlightColor", &Dropdown::highlightColor)
        .property<bool>("open", [](const Dropdown& d) { return d.isOpen(); }, nullptr)
        .op("setValue", &Dropdown::setValue)
        .op("setValueWithoutNotify", &Dropdown::setValueWithoutNotify);
    registry.add<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("onBeginDrag", &ScrollRect::onBeginDrag)
        .field("onEndDrag", &ScrollRect::onEndDrag)
        .property<Vec2>("velocity", [](const ScrollRect& s) { return s.velocity(); },
                        [](ScrollRect& s, Vec2 v) { s.setVelocity(v); })
        .op("setInertia", &ScrollRect::setInertia);
    registry.add<TextKey>("TextKey").field("key", &TextKey::key);
}

namespace {

// OBJECT is "/Path/To/Button" or a name; by name, a shown object with a Button comes first.
Button& buttonForScript(Runtime& runtime, const ScriptLine& line) {
    if (line.args.size() != 1) throw ScriptError("usage: " + line.action + " OBJECT (a name or /path of a Button)");
    Scene* scene = runtime.activeScene();
    if (!scene) throw ScriptError("no scene is loaded");
    const std::string& target = line.args[0];
    std::vector<GameObject*> named;
    // A path gives at most one object, while a name may match several, and all of those are kept
    // for the choice below.
    if (target.starts_with('/')) {
        if (GameObject* o = scene->findPath(target, nullptr)) named.push_back(o);
    } else {
        for (GameObject* o : scene->allObjects())
            if (o->name() == target) named.push_back(o);
    }
    if (named.empty()) throw ScriptError("no object '" + target + "' in scene '" + scene->name() + "'");
    Button* hidden = nullptr;
    // Objects without a Button are passed over. With three objects named "Play", the first without
    // a Button, the second hidden and the third shown, the third is returned.
    for (GameObject* o : named)
        if (auto* b = o->getComponent<Button>()) {
            if (o->activeInHierarchy()) return *b;
            // Only the first hidden match is remembered, and it is used when the loop finds no
            // shown one. Hidden buttons are returned rather than refused so that noteIgnored can
            // say why nothing happens.
            if (!hidden) hidden = b;
        }
    if (hidden) return *hidden;
    throw ScriptError("'" + target + "' has no Button");
}

// Only writes to the log; the caller still makes the press. Hidden is tested first, so a button
// that is both hidden and not interactable gives one line.
void noteIgnored(Runtime& runtime, const ScriptLine& line, const Button& b) {
    if (!b.isLive())
        runtime.log().write("script: " + line.action + " " + b.object().path() + ": the button is hidden; nothing happens");
    else if (!b.interactable)
        runtime.log().write("script: " + line.action + " " + b.object().path() +
                            ": the button is not interactable; nothing happens");
}

}  // namespace

void installUi(Runtime& runtime, ScriptActions& actions) {
    // Each scene handed to this setup gets its own UiSystem, which holds a reference to that scene
    // and is found again through uiSystemOf().
    runtime.addSceneSetup([](Scene& scene) { scene.addSystem(std::make_unique<UiSystem>(scene)); });
    actions.add("press", [](Runtime& rt, const ScriptLine& line) {
        Button& b = buttonForScript(rt, line);
        // Noted before the press, so the line describes the state that the press meets.
        noteIgnored(rt, line, b);
        b.press();
    });
    actions.add("release", [](Runtime& rt, const ScriptLine& line) {
        // The button is looked up afresh, not remembered from "press". If the shown objects of
        // that name changed in between, a different button may be found. Both actions go straight
        // to the button, with no hit test, so they also reach one that is covered.
        Button& b = buttonForScript(rt, line);
        b.release();
    });
}

}  // namespace cr
