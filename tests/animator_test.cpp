// Animators through the real runtime: frame sequences, tweens, triggers, bools, end-of-state transitions,
// playback speed, switching off, the paused game, UI panels and camera size, and refused controller files.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/object.h"
#include "platform/render/animator.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "platform/ui/rect_transform.h"
#include "support/test_runtime.h"

namespace {

using nlohmann::json;

constexpr double kFrame = 0.04;

const json kController = json::parse(R"({
  "parameters": [ { "name": "Go", "type": "trigger" }, { "name": "Open", "type": "bool" } ],
  "states": [
    { "name": "Idle", "loop": true, "frames": [ { "target": "Body", "fps": 10, "sprites": ["a.svg", "b.svg"] } ] },
    { "name": "Moving", "tweens": [ { "target": "", "property": "position",
                                      "keys": [ { "t": 0, "value": [0, 0] }, { "t": 1, "value": [10, 0] } ] } ] },
    { "name": "Done", "frames": [ { "target": "Body", "sprites": ["c.svg"] } ] },
    { "name": "Opened" }
  ],
  "transitions": [
    { "from": "Idle", "to": "Moving", "trigger": "Go" },
    { "from": "Moving", "to": "Done", "atEnd": true },
    { "from": "any", "to": "Opened", "bool": "Open", "value": true },
    { "from": "Opened", "to": "Idle", "bool": "Open", "value": false }
  ]
})");

const json kSlide = json::parse(R"({
  "parameters": [ { "name": "Open", "type": "bool" } ],
  "initial": "Closed",
  "states": [
    { "name": "Closed", "tweens": [ { "target": "", "property": "anchoredPosition", "ease": "smooth",
        "keys": [ { "t": 0, "value": "current" }, { "t": 0.4, "value": [900, 0] } ] } ] },
    { "name": "Open", "tweens": [ { "target": "", "property": "anchoredPosition", "ease": "smooth",
        "keys": [ { "t": 0, "value": "current" }, { "t": 0.4, "value": [0, 0] } ] } ] }
  ],
  "transitions": [ { "from": "Closed", "to": "Open", "bool": "Open" },
                   { "from": "Open", "to": "Closed", "bool": "Open", "value": false } ]
})");

const json kZoom = json::parse(R"({
  "parameters": [ { "name": "Turbo", "type": "trigger" } ],
  "states": [ { "name": "Idle" },
              { "name": "Zoom", "tweens": [ { "target": "", "property": "orthographicSize",
                  "keys": [ { "t": 0, "value": 6 }, { "t": 0.5, "value": 3 } ] },
                { "target": "", "property": "rotation", "keys": [ { "t": 0, "value": 0 }, { "t": 0.5, "value": 90 } ] },
                { "target": "", "property": "scale", "keys": [ { "t": 0, "value": [1, 1] }, { "t": 0.5, "value": [3, 2] } ] } ] } ],
  "transitions": [ { "from": "Idle", "to": "Zoom", "trigger": "Turbo" }, { "from": "Zoom", "to": "Idle", "atEnd": true } ]
})");

std::string svg() {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)";
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets_ = dir_.path() / "assets";
        for (const char* s : {"a.svg", "b.svg", "c.svg"}) crtest::writeFile(assets_ / "sprites" / s, svg());
        crtest::writeFile(assets_ / "animations" / "test.json", kController.dump());
        crtest::writeFile(assets_ / "animations" / "slide.json", kSlide.dump());
        crtest::writeFile(assets_ / "animations" / "zoom.json", kZoom.dump());
        load(json::parse(R"([
          { "name": "Root", "components": [ { "type": "Animator", "controller": "test" } ],
            "children": [ { "name": "Body", "components": [ { "type": "SpriteRenderer", "sprite": "a.svg" } ] } ] },
          { "name": "Camera", "components": [ { "type": "OrthoCamera" }, { "type": "Animator", "controller": "zoom" } ] },
          { "name": "Canvas", "components": [ { "type": "Canvas" } ],
            "children": [ { "name": "Panel", "components": [
              { "type": "RectTransform", "anchoredPosition": [900, 0], "sizeDelta": [400, 300] },
              { "type": "Animator", "controller": "slide" } ] } ] }
        ])"));
    }

    void load(const json& objects, bool expectOk = true) {
        crtest::writeFile(assets_ / "scenes" / "Anim.json", json{{"objects", objects}}.dump());
        auto config = crtest::testConfig(dir_.path() / "data");
        config.assetDir = assets_;
        runtime_ = crtest::makeRuntime(config);
        const bool ok = runtime_->loadScene("Anim");
        EXPECT_EQ(ok, expectOk) << lastLog();
    }
    // One object with an animator playing `controller`.
    static json thing(const std::string& controller) {
        json animator = {{"type", "Animator"}, {"controller", controller}};
        json object = {{"name", "Thing"}};
        object["components"] = json::array({animator});
        return json::array({object});
    }
    void play(double seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) runtime_->frame(kFrame);
    }
    cr::GameObject& object(const std::string& path) { return *runtime_->activeScene()->findPath(path, nullptr); }
    cr::Animator& animator(const std::string& path = "/Root") { return *object(path).getComponent<cr::Animator>(); }
    std::string frameShown() { return object("/Root/Body").getComponent<cr::SpriteRenderer>()->sprite.name; }
    float x() { return object("/Root").localPosition().x; }
    std::string lastLog() const {
        const auto& lines = runtime_->log().lines();
        return lines.empty() ? std::string() : lines.back();
    }

    crtest::TempDir dir_;
    std::filesystem::path assets_;
    std::unique_ptr<cr::Runtime> runtime_;
};

TEST_F(AnimatorTest, AFrameSequenceLoopsAtItsFramesPerSecond) {
    EXPECT_EQ(animator().currentState(), "Idle");
    EXPECT_EQ(frameShown(), "a.svg");  // the first pose is there before the first frame is drawn
    // Frames of 35 ms never land on a tenth of a second: t = 0.035, 0.07, ... 0.315 s.
    const char* expected[] = {"a.svg", "a.svg", "b.svg", "b.svg", "b.svg", "a.svg", "a.svg", "a.svg", "b.svg"};
    for (int i = 0; i < 9; ++i) {
        runtime_->frame(0.035);
        EXPECT_EQ(frameShown(), expected[i]) << "frame " << i;
    }
}

// A track keeps its target while it lives; once it is destroyed, the object now at the track's path (made
// later, under the same name) is the one animated, and other animators go on undisturbed meanwhile.
TEST_F(AnimatorTest, ATrackWhoseTargetIsDestroyedFollowsTheObjectNowAtItsPath) {
    play(0.1);
    cr::Scene& scene = *runtime_->activeScene();
    scene.destroy(object("/Root/Body"));
    animator("/Camera").setTrigger("Turbo");
    play(kFrame);  // the frame track finds no body: nothing to show, no failure
    EXPECT_EQ(animator("/Camera").currentState(), "Zoom") << "the other animator is not held up";
    cr::GameObject& body = scene.createObject("Body", &object("/Root"));
    auto& renderer = *body.addComponent<cr::SpriteRenderer>();
    renderer.setSprite(cr::SpriteName{"c.svg"});
    // At 10 frames a second the loop shows a.svg, then b.svg: both are reached within 0.2 s.
    std::set<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        play(kFrame);
        shown.insert(renderer.sprite.name);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"a.svg", "b.svg"})) << "the new body is the one animated";
}

TEST_F(AnimatorTest, ATriggerStartsATweenThatEndsInTheNextStateAndIsUsedUp) {
    animator().setTrigger("Go");
    play(kFrame);
    EXPECT_EQ(animator().currentState(), "Moving");
    EXPECT_FLOAT_EQ(x(), 0);
    play(13 * kFrame);  // 0.52 s into the tween
    EXPECT_NEAR(x(), 5.2f, 1e-3);
    play(0.52);
    EXPECT_EQ(animator().currentState(), "Done");
    EXPECT_NEAR(x(), 10, 1e-4);  // the tween ends on its last key
    EXPECT_EQ(frameShown(), "c.svg");
    // Through Opened back to Idle: the used trigger does not fire again...
    animator().setBool("Open", true);
    play(kFrame);
    EXPECT_EQ(animator().currentState(), "Opened");
    animator().setBool("Open", false);
    play(3 * kFrame);
    EXPECT_EQ(animator().currentState(), "Idle");
    // ...and a trigger set while nothing uses it waits for a state that does.
    animator().setBool("Open", true);
    play(kFrame);
    animator().setTrigger("Go");
    play(3 * kFrame);
    EXPECT_EQ(animator().currentState(), "Opened");
    animator().setBool("Open", false);
    play(kFrame);
    EXPECT_EQ(animator().currentState(), "Idle");
    play(kFrame);
    EXPECT_EQ(animator().currentState(), "Moving");
}

TEST_F(AnimatorTest, ABoolLeavesAnyStateButDoesNotRestartItsOwn) {
    animator().setTrigger("Go");
    play(5 * kFrame);
    ASSERT_EQ(animator().currentState(), "Moving");
    const float before = x();
    animator().setBool("Open", true);
    EXPECT_TRUE(animator().getBool("Open"));
    play(kFrame);
    EXPECT_EQ(animator().currentState(), "Opened");
    // The tween went on to this frame's moment, then the state was left; Opened has no tween, so the
    // object stays where Moving left it.
    EXPECT_NEAR(x(), before + 0.4f, 1e-3);
    play(10 * kFrame);
    EXPECT_EQ(animator().currentState(), "Opened");
    EXPECT_GT(animator().stateTime(), 0.35f);  // not re-entered every frame by the "any" transition
}

TEST_F(AnimatorTest, PlaybackSpeedMultipliesTimeAndZeroStopsIt) {
    animator().setTrigger("Go");
    play(kFrame);
    animator().setSpeed(2);
    EXPECT_FLOAT_EQ(animator().getSpeed(), 2);
    play(5 * kFrame);  // 0.2 s at double speed
    EXPECT_NEAR(x(), 4, 1e-3);
    animator().setSpeed(0);
    play(10 * kFrame);
    EXPECT_NEAR(x(), 4, 1e-3);
    EXPECT_EQ(animator().currentState(), "Moving");
}

TEST_F(AnimatorTest, ASwitchedOffAnimatorStandsStillAndGoesOnWhereItStopped) {
    animator().setTrigger("Go");
    play(6 * kFrame);
    const float stopped = x();
    animator().setEnabled(false);
    play(10 * kFrame);
    EXPECT_FLOAT_EQ(x(), stopped);
    animator().setEnabled(true);
    play(kFrame);
    EXPECT_NEAR(x(), stopped + 0.4f, 1e-3);
    // Hiding the object stops it the same way.
    object("/Root").setActive(false);
    play(5 * kFrame);
    object("/Root").setActive(true);
    play(kFrame);
    EXPECT_NEAR(x(), stopped + 0.8f, 1e-3);
}

TEST_F(AnimatorTest, ThePausedGameFreezesAnimationUnlessItRunsOnUnscaledTime) {
    animator().setTrigger("Go");
    play(kFrame);
    runtime_->time().timeScale = 0;
    play(10 * kFrame);
    EXPECT_FLOAT_EQ(x(), 0);
    animator().unscaledTime = true;
    play(5 * kFrame);
    EXPECT_NEAR(x(), 2, 1e-3);
    runtime_->time().timeScale = 0.5f;
    animator().unscaledTime = false;
    play(5 * kFrame);
    EXPECT_NEAR(x(), 3, 1e-3);  // slow motion slows it too
}

TEST_F(AnimatorTest, APanelSlidesFromWhereverItIsAndTheCameraZooms) {
    auto& panel = *object("/Canvas/Panel").getComponent<cr::RectTransform>();
    EXPECT_FLOAT_EQ(panel.anchoredPosition.x, 900);
    animator("/Canvas/Panel").setBool("Open", true);
    play(kFrame);
    EXPECT_EQ(animator("/Canvas/Panel").currentState(), "Open");
    play(5 * kFrame);  // halfway through the smooth slide
    EXPECT_NEAR(panel.anchoredPosition.x, 450, 1);
    // Closing halfway starts from where the panel is (the opening went on to 0.24 s in that frame), not
    // from either end: no jump.
    animator("/Canvas/Panel").setBool("Open", false);
    play(kFrame);
    EXPECT_EQ(animator("/Canvas/Panel").currentState(), "Closed");
    const float u = 0.6f, eased = u * u * (3 - 2 * u);
    EXPECT_NEAR(panel.anchoredPosition.x, 900 * (1 - eased), 1);
    play(10 * kFrame);
    EXPECT_NEAR(panel.anchoredPosition.x, 900, 0.01);

    auto& camera = *object("/Camera").getComponent<cr::OrthoCamera>();
    animator("/Camera").setTrigger("Turbo");
    play(kFrame);
    play(6 * kFrame);  // 0.24 s of 0.5
    EXPECT_NEAR(camera.orthographicSize, 6 - 3 * 0.48f, 1e-3);
    EXPECT_NEAR(object("/Camera").localRotation(), 90 * 0.48f, 1e-3);
    EXPECT_NEAR(object("/Camera").localScale().x, 1 + 2 * 0.48f, 1e-3);
    play(0.4);
    EXPECT_EQ(animator("/Camera").currentState(), "Idle");
    EXPECT_NEAR(camera.orthographicSize, 3, 1e-4);  // the zoom finished on its last key, which holds
}

// States that show nothing and are left only on a trigger are passed over cheaply while no trigger is set:
// each way out still works in the frame it becomes possible, and the state's clock keeps running.
TEST_F(AnimatorTest, AStateThatOnlyWaitsForATriggerIsLeftInTheFrameItCan) {
    crtest::writeFile(assets_ / "animations" / "wait.json", json::parse(R"({
      "parameters": [ { "name": "Go", "type": "trigger" }, { "name": "Late", "type": "trigger" },
                      { "name": "Unused", "type": "trigger" } ],
      "states": [ { "name": "Wait", "length": 0.5 }, { "name": "Lit", "length": 0.2 } ],
      "transitions": [
        { "from": "Wait", "to": "Lit", "trigger": "Go" },
        { "from": "Wait", "to": "Lit", "trigger": "Late", "atEnd": true },
        { "from": "Lit", "to": "Wait", "atEnd": true }
      ]
    })").dump());
    // The same wait with a bool way out from any state: the bool alone leaves it.
    crtest::writeFile(assets_ / "animations" / "wait_any.json", json::parse(R"({
      "parameters": [ { "name": "Go", "type": "trigger" }, { "name": "Open", "type": "bool" } ],
      "states": [ { "name": "Wait" }, { "name": "Lit" }, { "name": "Opened" } ],
      "transitions": [ { "from": "Wait", "to": "Lit", "trigger": "Go" }, { "from": "any", "to": "Opened", "bool": "Open" } ]
    })").dump());
    crtest::writeFile(assets_ / "animations" / "other.json",
                      R"({ "states": [ { "name": "Other", "frames": [ { "sprites": ["a.svg"] } ] } ] })");
    json objects = thing("wait");
    objects.push_back(thing("wait_any")[0]);
    objects[1]["name"] = "Any";
    objects.push_back(thing("wait")[0]);
    objects[2]["name"] = "Swap";
    load(objects);
    auto anim = [&]() -> cr::Animator& { return animator("/Thing"); };
    play(3 * kFrame);
    EXPECT_EQ(anim().currentState(), "Wait");
    EXPECT_NEAR(anim().stateTime(), 3 * kFrame, 1e-5) << "the waiting state's clock runs";

    anim().setTrigger("Go");
    play(kFrame);
    EXPECT_EQ(anim().currentState(), "Lit") << "a trigger ends the wait in the frame it is set";
    play(6 * kFrame);
    EXPECT_EQ(anim().currentState(), "Wait") << "back by the end of Lit";
    anim().setTrigger("Go");
    play(kFrame);
    EXPECT_EQ(anim().currentState(), "Lit") << "and left again on the next trigger";
    play(6 * kFrame);
    ASSERT_EQ(anim().currentState(), "Wait");

    // A trigger that also waits for the state's end leaves once the state's clock, counted through the
    // waiting frames before the trigger, reaches it.
    play(10 * kFrame);
    anim().setTrigger("Late");
    play(2 * kFrame);  // 0.48 s of 0.5
    EXPECT_EQ(anim().currentState(), "Wait");
    play(kFrame);
    EXPECT_EQ(anim().currentState(), "Lit");
    play(6 * kFrame);
    ASSERT_EQ(anim().currentState(), "Wait");

    // A trigger no way out uses stays set and changes nothing.
    anim().setTrigger("Unused");
    play(3 * kFrame);
    EXPECT_EQ(anim().currentState(), "Wait");
    anim().setTrigger("Go");
    play(kFrame);
    EXPECT_EQ(anim().currentState(), "Lit");

    // A new controller set while waiting (no trigger set) plays from the next frame.
    ASSERT_EQ(animator("/Swap").currentState(), "Wait");
    animator("/Swap").controller = cr::AnimationName{"other"};
    play(kFrame);
    EXPECT_EQ(animator("/Swap").currentState(), "Other");

    EXPECT_EQ(animator("/Any").currentState(), "Wait");
    animator("/Any").setBool("Open", true);
    play(kFrame);
    EXPECT_EQ(animator("/Any").currentState(), "Opened") << "a bool from any state ends the wait";
}

TEST_F(AnimatorTest, UnknownParametersAreLoggedOnceAndIgnored) {
    const size_t before = runtime_->log().lines().size();
    animator().setBool("Settings_open", true);
    animator().setBool("Settings_open", false);
    animator().setTrigger("Open");  // a bool, not a trigger
    EXPECT_FALSE(animator().getBool("Settings_open"));
    const auto& lines = runtime_->log().lines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_NE(lines[before].find("'/Root'"), std::string::npos) << lines[before];
    EXPECT_NE(lines[before].find("assets/animations/test.json"), std::string::npos) << lines[before];
    EXPECT_NE(lines[before].find("\"Settings_open\""), std::string::npos) << lines[before];
    play(kFrame);
    EXPECT_EQ(animator().currentState(), "Idle");
}

TEST_F(AnimatorTest, ABrokenControllerFileRefusesTheSceneNamingTheFileAndThePlace) {
    struct Case {
        std::string file;  // the controller's text
        std::string complaint;
    };
    const std::string ok = R"("states": [ { "name": "A" } ])";
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({ "states": [] })", "\"states\" needs at least one state"},
        {R"({ "states": [ { "name": "A", "colour": 1 } ] })", "states[0] \"A\": unknown key \"colour\""},
        {R"({ "states": [ { "name": "A" }, { "name": "A" } ] })", "states[1] \"A\": state \"A\" is declared twice"},
        {R"({ "states": [ { "name": "A", "frames": [ { "fps": 0, "sprites": ["a.svg"] } ] } ] })",
         "states[0] \"A\".frames[0].fps: frames per second must be above 0"},
        {R"({ "states": [ { "name": "A", "frames": [ { "fps": 5000, "sprites": ["a.svg"] } ] } ] })",
         "states[0] \"A\".frames[0].fps: frames per second must be above 0 and at most 1000"},
        {"{" + std::string(100, '[') + std::string(100, ']') + "}", "nests deeper than 64 levels"},
        {R"({ "states": [ { "name": "A", "frames": [ { "sprites": ["missing.svg"] } ] } ] })",
         "frames[0].sprites[0]: no sprite assets/sprites/missing.svg"},
        {R"({ "states": [ { "name": "A", "tweens": [ { "property": "colour", "keys": [ { "t": 0, "value": 1 } ] } ] } ] })",
         "tweens[0].property: unknown property \"colour\""},
        {R"({ "states": [ { "name": "A", "tweens": [ { "property": "position",
              "keys": [ { "t": 1, "value": [0, 0] }, { "t": 0.5, "value": [1, 1] } ] } ] } ] })",
         "keys[1].t: keys must be in order of time"},
        {R"({ "states": [ { "name": "A", "tweens": [ { "property": "rotation", "keys": [ { "t": 0, "value": [1, 2] } ] } ] } ] })",
         "keys[0].value: this property takes a number"},
        {"{ " + ok + R"(, "transitions": [ { "from": "A", "to": "Nowhere", "atEnd": true } ] })",
         "transitions[0]: no state \"Nowhere\" to enter"},
        {"{ " + ok + R"(, "transitions": [ { "from": "A", "to": "A", "trigger": "Jump" } ] })",
         "transitions[0]: \"Jump\" is not a declared trigger"},
        {"{ " + ok + R"(, "transitions": [ { "from": "A", "to": "A" } ] })", "transitions[0]: a transition needs a condition"},
        {"{ " + ok + R"(, "initial": "B" })", "initial: no state \"B\""},
        {R"({ "parameters": [ { "name": "P", "type": "number" } ], )" + ok + " }", "parameters[0].type: unknown parameter type"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = "bad_" + std::to_string(n++);
        crtest::writeFile(assets_ / "animations" / (name + ".json"), c.file);
        load(thing(name), false);
        const std::string error = lastLog();
        EXPECT_NE(error.find("Animator.controller"), std::string::npos) << error;
        EXPECT_NE(error.find("assets/animations/" + name + ".json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.complaint), std::string::npos) << error;
    }
    load(thing("absent"), false);
    EXPECT_NE(lastLog().find("assets/animations/absent.json: no such animation file"), std::string::npos) << lastLog();
}

}  // namespace
