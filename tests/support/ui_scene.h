#pragma once
// UI scenes for tests: small builders for the JSON of canvases, rectangles and controls, a CallLog
// component whose operations note every call they get, and a fixture that loads such a scene into a real
// runtime (its own assets folder) and drives its pointers and keys.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"
#include "test_runtime.h"

namespace crtest {

using nlohmann::json;

struct CallLines {
    std::vector<std::string> lines;
};

// Each operation writes "label:what" into the runtime's CallLines.
class CallLog : public cr::Component {
public:
    std::string label;
    void Press() { note("press"); }
    void Release() { note("release"); }
    void Click() { note("click"); }
    void Choose(int index) { note("choose:" + std::to_string(index)); }
    void Scrolling(bool on) { note(on ? "scrolling:true" : "scrolling:false"); }
    void Amount(float value) { note("amount:" + std::to_string(value)); }
    void Fail() { throw std::runtime_error("broken on purpose"); }
    // Loads the scene again at once, from inside the call: the UI must not touch the old scene after it.
    void Reload() {
        note("reload");
        const std::string name = scene().name();
        scene().runtime().loadScene(name);
    }

private:
    void note(const std::string& what) { runtime().shared<CallLines>().lines.push_back(label + ":" + what); }
};

inline void registerCallLog(cr::Registry& registry) {
    registry.add<CallLog>("CallLog")
        .field("label", &CallLog::label)
        .op("Press", &CallLog::Press)
        .op("Release", &CallLog::Release)
        .op("Click", &CallLog::Click)
        .op("Choose", &CallLog::Choose)
        .op("Scrolling", &CallLog::Scrolling)
        .op("Amount", &CallLog::Amount)
        .op("Fail", &CallLog::Fail)
        .op("Reload", &CallLog::Reload);
}

// --- JSON builders (layout units: y up; anchors at the parent's centre unless given) ---
inline json rectAt(float x, float y, float w, float h) {
    return {{"type", "RectTransform"}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}
inline json stretch() {
    return {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
}
inline json call(const std::string& target, const std::string& op) { return {{"target", target}, {"call", op}}; }
inline json image() { return {{"type", "Image"}}; }
inline json text(const std::string& t) { return {{"type", "Text"}, {"text", t}}; }
inline json callLog(const std::string& label) { return {{"type", "CallLog"}, {"label", label}}; }
// A button that reports its press, release and click to a CallLog on itself, labelled with its name.
inline json buttonObject(const std::string& name, json rect, json extra = json::object()) {
    json button = {{"type", "Button"},
                   {"onPress", {call(".", "CallLog.Press")}},
                   {"onRelease", {call(".", "CallLog.Release")}},
                   {"onClick", {call(".", "CallLog.Click")}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) button[it.key()] = it.value();
    return {{"name", name}, {"components", {std::move(rect), image(), std::move(button), callLog(name)}}};
}
// Lists of objects are vectors: a braced list of one json would be taken for that json itself.
inline json canvas(const std::string& name, std::vector<json> children, int sortOrder = 0) {
    return {{"name", name},
            {"components", {{{"type", "Canvas"}, {"sortOrder", sortOrder}}}},
            {"children", json(std::move(children))}};
}

// A canvas point from a layout point relative to the canvas centre (y up).
inline cr::Vec2 at(float x, float y) { return {cr::kCanvasWidth / 2 + x, cr::kCanvasHeight / 2 - y}; }

class UiSceneTest : public ::testing::Test {
protected:
    void load(std::vector<json> objects, const std::string& name = "UiScene") {
        const auto assets = dir_.path() / "assets";
        writeFile(assets / "scenes" / (name + ".json"), json{{"objects", json(std::move(objects))}}.dump(1));
        if (!runtime_) {
            auto config = testConfig(dir_.path() / "data");
            config.assetDir = assets;
            runtime_ = makeRuntime(config);
            registerCallLog(runtime_->registry());
        }
        ASSERT_TRUE(runtime_->loadScene(name)) << lastLog();
        runtime_->frame(1.0 / 60);
    }
    // Refuses to load: the error line.
    std::string refusal(std::vector<json> objects) {
        const auto assets = dir_.path() / "assets";
        writeFile(assets / "scenes" / "Bad.json", json{{"objects", json(std::move(objects))}}.dump(1));
        if (!runtime_) {
            auto config = testConfig(dir_.path() / "data");
            config.assetDir = assets;
            runtime_ = makeRuntime(config);
            registerCallLog(runtime_->registry());
        }
        EXPECT_FALSE(runtime_->loadScene("Bad"));
        return lastLog();
    }
    void writeAsset(const std::string& name, const std::string& content) {
        writeFile(dir_.path() / "assets" / name, content);
    }

    cr::Runtime& rt() { return *runtime_; }
    cr::Scene& scene() { return *runtime_->activeScene(); }
    cr::UiSystem& ui() { return *cr::uiSystemOf(scene()); }
    cr::GameObject& object(const std::string& path) { return objectAt(scene(), path); }
    template <class T>
    T& get(const std::string& path) {
        return componentAt<T>(scene(), path);
    }
    std::string controlAt(cr::Vec2 p) {
        cr::GameObject* o = ui().controlAt(p);
        return o ? o->name() : "";
    }

    void down(cr::Vec2 p, int id = 0) { ui().pointer(id, cr::PointerPhase::Down, p); }
    void move(cr::Vec2 p, int id = 0) { ui().pointer(id, cr::PointerPhase::Move, p); }
    void up(cr::Vec2 p, int id = 0) { ui().pointer(id, cr::PointerPhase::Up, p); }
    void tap(cr::Vec2 p, int id = 0) {
        down(p, id);
        up(p, id);
    }
    void frames(int n) { runFrames(*runtime_, n); }

    std::vector<std::string>& calls() { return runtime_->shared<CallLines>().lines; }
    std::vector<std::string> takeCalls() {
        auto out = calls();
        calls().clear();
        return out;
    }
    std::string lastLog() const {
        const auto& lines = runtime_->log().lines();
        return lines.empty() ? std::string() : lines.back();
    }
    int logCount(const std::string& part) const {
        int n = 0;
        for (const auto& l : runtime_->log().lines()) n += l.find(part) != std::string::npos;
        return n;
    }

private:
    TempDir dir_;
    std::unique_ptr<cr::Runtime> runtime_;
};

}  // namespace crtest
