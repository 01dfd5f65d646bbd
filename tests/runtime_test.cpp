// The frame loop and object lifecycle, driven through a real runtime with scene files of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "platform/component_cache.h"
#include "platform/frame_timings.h"
#include "platform/random.h"
#include "platform/scene_phases.h"
#include "support/probe.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

using Lines = std::vector<std::string>;

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto config = testConfig(dir.path() / "data");
        config.assetDir = dir.path() / "assets";
        runtime = makeRuntime(config);
        registerProbe(runtime->registry());
    }
    void scene(const std::string& name, const std::string& json) {
        writeFile(dir.path() / "assets" / "scenes" / (name + ".json"), json);
    }
    void templ(const std::string& name, const std::string& json) {
        writeFile(dir.path() / "assets" / "templates" / (name + ".json"), json);
    }
    ProbeLog& log() { return runtime->shared<ProbeLog>(); }
    Probe* probe(const std::string& objectName) {
        auto* o = runtime->activeScene()->find(objectName);
        return o ? o->getComponent<Probe>() : nullptr;
    }

    TempDir dir;
    std::unique_ptr<cr::Runtime> runtime;
};

constexpr const char* kThreeObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
  {"name": "B", "components": [{"type": "Probe", "label": "b"}],
   "children": [{"name": "C", "active": false, "components": [{"type": "Probe", "label": "c"}]}]}
]})";

TEST_F(RuntimeTest, EveryCreationStepRunsBeforeAnyStartUpAndHiddenObjectsGetNoCalls) {
    scene("S", kThreeObjects);
    ASSERT_TRUE(runtime->loadScene("S"));
    EXPECT_EQ(log().lines, (Lines{"create:a", "create:b", "start:a", "start:b"}));

    log().clear();
    runFrames(*runtime, 3);  // 3 frames of 1/60 s: one physics step lands in frame 2 (0.0333 ≥ 0.02)
    EXPECT_EQ(linesStarting(log(), "frame:"), (Lines{"frame:a", "frame:b", "frame:a", "frame:b", "frame:a", "frame:b"}));
    EXPECT_TRUE(linesStarting(log(), "create:").empty());
    for (auto& l : log().lines) EXPECT_EQ(l.find(":c"), std::string::npos) << l;
}

TEST_F(RuntimeTest, ShowingAnObjectCreatesAndStartsItsComponentsBeforeTheirFirstFrame) {
    scene("S", kThreeObjects);
    ASSERT_TRUE(runtime->loadScene("S"));
    runtime->activeScene()->findPath("/B/C", nullptr)->setActive(true);
    EXPECT_EQ(log().lines.back(), "create:c");  // at once
    log().clear();
    runFrames(*runtime, 1);
    const Lines c = [&] {
        Lines out;
        for (auto& l : log().lines)
            if (l.ends_with(":c")) out.push_back(l);
        return out;
    }();
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[0], "start:c");
    EXPECT_EQ(c.back(), "frame:c");
}

TEST_F(RuntimeTest, AComponentAddedDuringPlayStartsBeforeItsFirstFrame) {
    scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    bool added = false;
    log().onFrameHook = [&](Probe& p) {
        if (added || p.label != "a") return;
        added = true;
        p.object().addComponent<Probe>()->label = "late";
    };
    log().clear();
    runFrames(*runtime, 2);
    // Created at once during a's frame step (its label is set after creation, so the creation line has
    // none); started at the beginning of the next frame, before its first per-frame step.
    const Lines expected{"frame:a", "create:", "start:late", "frame:a", "frame:late"};
    Lines got;
    for (auto& l : log().lines)
        if (l.rfind("fixed:", 0) != 0) got.push_back(l);
    EXPECT_EQ(got, expected);
}

TEST_F(RuntimeTest, SixtyFramesRunFiftyPhysicsStepsAndTheStepFollowsTheGlobalLength) {
    scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    runFrames(*runtime, 60);
    EXPECT_EQ(probe("A")->fixedSteps, 50);
    runtime->time().timeScale = 0.5f;
    runtime->time().fixedDeltaTime = 0.01f;  // slow motion keeps 50 steps per real second
    runFrames(*runtime, 60);
    EXPECT_NEAR(probe("A")->fixedSteps, 100, 1);
    runtime->time().timeScale = 0;
    runFrames(*runtime, 60);
    EXPECT_NEAR(probe("A")->fixedSteps, 100, 1);  // paused: no physics
    EXPECT_EQ(probe("A")->frames, 180);           // but frames go on
}

struct WaitCase {
    const char* name;
    float timeScale;
    int framesBeforeEnd;  // the wait of 1 s is over after this many 1/60 s frames, not before
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }


class SequenceTimeScale : public RuntimeTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SequenceTimeScale, WaitsCountScaledGameTime) {
    const WaitCase& c = GetParam();
    scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a", "waitSeconds": 1}]}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    runtime->time().timeScale = c.timeScale;
    log().clear();
    probe("A")->StartWaiter();
    EXPECT_EQ(log().lines, (Lines{"wait-begin:a"}));  // the first step runs at once
    int frames = 0;
    while (linesStarting(log(), "wait-end:").empty() && frames < 400) {
        runFrames(*runtime, 1);
        ++frames;
    }
    if (c.framesBeforeEnd < 0) {
        EXPECT_TRUE(linesStarting(log(), "wait-end:").empty()) << "a wait must stand still at time scale 0";
    } else {
        EXPECT_NEAR(frames, c.framesBeforeEnd, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, SequenceTimeScale,
                         ::testing::Values(WaitCase{"normal", 1.0f, 60}, WaitCase{"half", 0.5f, 120},
                                           WaitCase{"paused", 0.0f, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RuntimeTest, PausedWaitResumesWhereItStoodOnceTimeRunsAgain) {
    scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a", "waitSeconds": 1}]}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    probe("A")->StartWaiter();
    runFrames(*runtime, 30);  // half the wait
    runtime->time().timeScale = 0;
    runFrames(*runtime, 300);
    EXPECT_TRUE(linesStarting(log(), "wait-end:").empty());
    runtime->time().timeScale = 1;
    runFrames(*runtime, 29);
    EXPECT_TRUE(linesStarting(log(), "wait-end:").empty());
    runFrames(*runtime, 2);
    EXPECT_EQ(linesStarting(log(), "wait-end:").size(), 1u);
}

TEST_F(RuntimeTest, DestroyingAnObjectEndsItsSequencesAndCallsAtOnceAndFreesItAtTheEndOfTheFrame) {
    scene("S", R"({"objects": [
      {"name": "Killer", "components": [{"type": "Probe", "label": "killer", "target": "/Victim"}]},
      {"name": "Victim", "components": [{"type": "Probe", "label": "victim", "waitSeconds": 0.1}],
       "children": [{"name": "Child", "components": [{"type": "Probe", "label": "child"}]}]}
    ]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    probe("Victim")->StartWaiter();
    std::weak_ptr<cr::GameObject> victim = runtime->activeScene()->find("Victim")->weak_from_this();
    bool refEmptyInsideFrame = false;
    log().onFrameHook = [&](Probe& p) {
        if (p.label != "killer" || !p.target) return;
        cr::ObjectRef target = p.target;
        p.scene().destroy(*target);
        refEmptyInsideFrame = !target && !p.target;
        EXPECT_FALSE(victim.expired()) << "memory stays until the end of the frame";
    };
    log().clear();
    runFrames(*runtime, 1);
    EXPECT_TRUE(refEmptyInsideFrame);
    EXPECT_TRUE(victim.expired());
    EXPECT_EQ(runtime->activeScene()->find("Child"), nullptr);
    // The victim and its child came after the killer in the frame order: neither got its frame step.
    EXPECT_EQ(log().lines, (Lines{"frame:killer", "destroy:child", "destroy:victim"}));
    log().onFrameHook = nullptr;
    runFrames(*runtime, 20);
    EXPECT_TRUE(linesStarting(log(), "wait-end:").empty()) << "the sequence ended with its object";
}

// The frame loop reads each component's kept live flag: a change made earlier in the same frame, by a step
// before it, must already decide whether a component gets its step.
TEST_F(RuntimeTest, AShowHideEnableOrMoveEarlierInTheFrameDecidesWhoGetsTheRestOfItsSteps) {
    struct Case {
        const char* what;
        std::function<void(cr::Scene&)> change;  // made from inside the first probe's frame step
        Lines frames;                            // the frame steps of that frame
    };
    const Case cases[] = {
        {"a parent hidden", [](cr::Scene& s) { s.find("Shown")->setActive(false); }, {"frame:first", "frame:d"}},
        {"a parent shown", [](cr::Scene& s) { s.findPath("/Hidden", nullptr)->setActive(true); },
         {"frame:first", "frame:b", "frame:d", "frame:h"}},
        {"a component disabled", [](cr::Scene& s) { s.find("D")->getComponent<Probe>()->setEnabled(false); },
         {"frame:first", "frame:b"}},
        {"moved under a hidden parent",
         [](cr::Scene& s) { s.setParent(*s.find("D"), s.findPath("/Hidden", nullptr)); }, {"frame:first", "frame:b"}},
        {"moved out from under a hidden parent",
         [](cr::Scene& s) { s.setParent(*s.findPath("/Hidden/H", nullptr), nullptr); },
         {"frame:first", "frame:b", "frame:d", "frame:h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene("S", R"({"objects": [
          {"name": "First", "components": [{"type": "Probe", "label": "first"}]},
          {"name": "Shown", "children": [{"name": "B", "components": [{"type": "Probe", "label": "b"}]}]},
          {"name": "D", "components": [{"type": "Probe", "label": "d"}]},
          {"name": "Hidden", "children": [{"name": "H", "components": [{"type": "Probe", "label": "h"}]}]}
        ]})");
        ASSERT_TRUE(runtime->loadScene("S"));
        cr::Scene& s = *runtime->activeScene();
        runFrames(*runtime, 1);  // h is created and started, then its parent is hidden
        s.findPath("/Hidden", nullptr)->setActive(false);
        log().clear();
        log().onFrameHook = [&](Probe& p) {
            if (p.label == "first") c.change(s);
        };
        runFrames(*runtime, 1);
        log().onFrameHook = nullptr;
        EXPECT_EQ(linesStarting(log(), "frame:"), c.frames);
    }
}

// Components holding their per-frame step back are passed over in runs; a hold taken or dropped earlier in
// the frame, by another component's step, must still decide who gets the rest of the frame's steps.
TEST_F(RuntimeTest, AHoldTakenOrDroppedBeforeOrDuringTheFrameDecidesWhoGetsItsStep) {
    struct Case {
        const char* what;
        std::vector<const char*> heldBefore;                       // held from before the frame
        std::function<void(Probe& first, cr::Scene&)> inFirstStep;  // from inside the first probe's step
        Lines frames;
    };
    auto probeOf = [](cr::Scene& s, const char* name) { return s.find(name)->getComponent<Probe>(); };
    const Case cases[] = {
        {"a run held", {"B", "C", "D"}, [](Probe&, cr::Scene&) {}, {"frame:a", "frame:e"}},
        {"the last ones held", {"D", "E"}, [](Probe&, cr::Scene&) {}, {"frame:a", "frame:b", "frame:c"}},
        {"one of a run let go in the frame", {"B", "C", "D"},
         [&](Probe&, cr::Scene& s) { probeOf(s, "C")->setFrameStepHeld(false); }, {"frame:a", "frame:c", "frame:e"}},
        {"one held in the frame", {},
         [&](Probe&, cr::Scene& s) { probeOf(s, "D")->setFrameStepHeld(true); },
         {"frame:a", "frame:b", "frame:c", "frame:e"}},
        {"one let go before the frame", {"B", "C", "D"}, nullptr, {"frame:a", "frame:d", "frame:e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene("S", R"({"objects": [
          {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
          {"name": "B", "components": [{"type": "Probe", "label": "b"}]},
          {"name": "C", "components": [{"type": "Probe", "label": "c"}]},
          {"name": "D", "components": [{"type": "Probe", "label": "d"}]},
          {"name": "E", "components": [{"type": "Probe", "label": "e"}]}
        ]})");
        ASSERT_TRUE(runtime->loadScene("S"));
        cr::Scene& s = *runtime->activeScene();
        for (const char* name : c.heldBefore) probeOf(s, name)->setFrameStepHeld(true);
        runFrames(*runtime, 1);  // a frame with those holds
        if (!c.inFirstStep) probeOf(s, "D")->setFrameStepHeld(false);
        log().clear();
        log().onFrameHook = [&](Probe& p) {
            if (p.label == "a" && c.inFirstStep) c.inFirstStep(p, s);
        };
        runFrames(*runtime, 1);
        log().onFrameHook = nullptr;
        EXPECT_EQ(linesStarting(log(), "frame:"), c.frames);
    }
}

// Between frames the runtime keeps the list of per-frame steps that run; any change a frame step's caller
// cannot see coming (made after the frame's steps, from a later step, or from outside the frame) must still
// decide the next frame's steps.
TEST_F(RuntimeTest, AChangeAfterTheFrameStepsDecidesWhoGetsTheNextFramesSteps) {
    struct Case {
        const char* what;
        std::function<void(cr::Scene&)> change;
        bool fromLastStep;  // made inside c's frame step, else between frames
        Lines frames;       // the frame steps of the next frame
    };
    auto probeOf = [](cr::Scene& s, const char* name) { return s.find(name)->getComponent<Probe>(); };
    const Case cases[] = {
        {"disabled from a later step", [&](cr::Scene& s) { probeOf(s, "A")->setEnabled(false); }, true,
         {"frame:b", "frame:c"}},
        {"hidden from a later step", [](cr::Scene& s) { s.find("B")->setActive(false); }, true, {"frame:a", "frame:c"}},
        {"held from a later step", [&](cr::Scene& s) { probeOf(s, "A")->setFrameStepHeld(true); }, true,
         {"frame:b", "frame:c"}},
        {"disabled between frames", [&](cr::Scene& s) { probeOf(s, "B")->setEnabled(false); }, false,
         {"frame:a", "frame:c"}},
        {"destroyed between frames", [](cr::Scene& s) { s.destroy(*s.find("A")); }, false, {"frame:b", "frame:c"}},
        {"removed between frames", [&](cr::Scene& s) { probeOf(s, "C")->remove(); }, false, {"frame:a", "frame:b"}},
        {"shown again between frames", [](cr::Scene& s) { s.findPath("/H", nullptr)->setActive(true); }, false,
         {"frame:a", "frame:b", "frame:c", "frame:h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene("S", R"({"objects": [
          {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
          {"name": "B", "components": [{"type": "Probe", "label": "b"}]},
          {"name": "C", "components": [{"type": "Probe", "label": "c"}]},
          {"name": "H", "components": [{"type": "Probe", "label": "h"}]}
        ]})");
        ASSERT_TRUE(runtime->loadScene("S"));
        cr::Scene& s = *runtime->activeScene();
        runFrames(*runtime, 1);  // h has started; hidden now, it is no longer among the frame's steps
        s.findPath("/H", nullptr)->setActive(false);
        runFrames(*runtime, 1);
        if (c.fromLastStep) {
            log().onFrameHook = [&](Probe& p) {
                if (p.label == "c") c.change(s);
            };
            runFrames(*runtime, 1);
            log().onFrameHook = nullptr;
        } else {
            c.change(s);
        }
        log().clear();
        runFrames(*runtime, 1);
        EXPECT_EQ(linesStarting(log(), "frame:"), c.frames);
    }
}

// The frame's timings: one clock runs through the frame, and each phase's time lands in its own sum — a
// per-frame step's in the logic, a listener's in the drawing, a world step's (the last of a frame's too)
// in the physics, the steps counted.
TEST_F(RuntimeTest, EachPhasesTimeLandsInItsOwnSum) {
    struct SlowWorld : cr::SceneSystem {
        void fixedStep(float) override { std::this_thread::sleep_for(std::chrono::milliseconds(8)); }
    };
    scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    using namespace std::chrono_literals;
    log().onFrameHook = [](Probe&) { std::this_thread::sleep_for(1ms); };
    runtime->addFrameListener([] { std::this_thread::sleep_for(6ms); });
    runtime->activeScene()->addSystem(std::make_unique<SlowWorld>());
    runtime->timings().reset();
    runFrames(*runtime, 6);  // 0.1 s: five physics steps
    log().onFrameHook = nullptr;
    const cr::FrameTimings& t = runtime->timings();
    EXPECT_EQ(t.frames, 6);
    EXPECT_EQ(t.physicsSteps, 5);
    EXPECT_GE(t.logicSeconds, 6 * 0.001);
    EXPECT_GE(t.drawSeconds, 6 * 0.006);
    EXPECT_GE(t.physicsSeconds, 5 * 0.008);
    EXPECT_LT(t.logicSeconds, t.drawSeconds) << "the listener's time is not counted as logic";
    EXPECT_LT(t.logicSeconds, t.physicsSeconds) << "the world steps' time is not counted as logic";

    // A step run on its own, outside a frame, counts its world step too.
    runtime->timings().reset();
    cr::ScenePhases::fixedStep(*runtime->activeScene(), 0.02f);
    EXPECT_GE(runtime->timings().physicsSeconds, 0.008);
    EXPECT_LT(runtime->timings().logicSeconds, 0.008);
}

// The timers read the monotonic clock in seconds: what they add lies within what the library's steady clock
// measures around them.
TEST(FrameTimersTest, TimersAddTheirSpanInSecondsOfTheSteadyClock) {
    using namespace std::chrono_literals;
    double scoped = 0, lapA = 0, lapB = 0;
    const auto before = std::chrono::steady_clock::now();
    {
        cr::ScopedTimer timer(scoped);
        cr::LapClock clock;
        std::this_thread::sleep_for(3ms);
        clock.lap(lapA);
        std::this_thread::sleep_for(5ms);
        clock.lap(lapB);
    }
    const double outside = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(lapA, 0.003);
    EXPECT_GE(lapB, 0.005);
    EXPECT_GE(scoped, lapA + lapB);
    EXPECT_LE(scoped, outside);
}

// Each phase reaches the systems with a step of their own in it, in the order they were added. A system
// handed over as its base type is called in every phase; a system replaced by another of its type in none.
TEST_F(RuntimeTest, EveryPhaseReachesTheSystemsWithAStepInItInTheOrderTheyWereAdded) {
    struct Late : cr::SceneSystem {
        explicit Late(Lines& l, std::string n) : lines(l), name(std::move(n)) {}
        void lateFrame(float) override { lines.push_back("late:" + name); }
        Lines& lines;
        std::string name;
    };
    struct Steps : cr::SceneSystem {
        explicit Steps(Lines& l) : lines(l) {}
        void beforeFixedStep(float) override { lines.push_back("before:steps"); }
        void fixedStep(float) override { lines.push_back("fixed:steps"); }
        void afterFixedSteps() override { lines.push_back("after:steps"); }
        void endFrame() override { lines.push_back("end:steps"); }
        Lines& lines;
    };
    struct Replaced : Late {
        using Late::Late;
    };
    scene("S", R"({"objects": []})");
    ASSERT_TRUE(runtime->loadScene("S"));
    cr::Scene& s = *runtime->activeScene();
    Lines lines;
    s.addSystem(std::make_unique<Late>(lines, "first"));
    s.addSystem(std::make_unique<Replaced>(lines, "replaced"));
    s.addSystem(std::unique_ptr<cr::SceneSystem>(std::make_unique<Steps>(lines)));  // known as a base only
    s.addSystem(std::make_unique<Replaced>(lines, "replacement"));
    runtime->frame(0.02);  // exactly one physics step
    EXPECT_EQ(lines, (Lines{"before:steps", "fixed:steps", "after:steps", "late:first", "late:replacement",
                            "end:steps"}));
    EXPECT_EQ(s.system<Replaced>()->name, "replacement");
}

// A game component's end hook: it comes before the platform's own, for a destroyed object and for an unloaded
// scene alike, once (an object destroyed just before the unload ends then only), and never for a component
// that was not created (a hidden object's).
class EndingProbe : public Probe {
public:
    void onEnd() override { log().lines.push_back("end:" + label); }
};

TEST_F(RuntimeTest, TheGameEndHookComesBeforeThePlatformsForEveryCreatedComponentThatEnds) {
    runtime->registry().add<EndingProbe>("EndingProbe").field("label", static_cast<std::string EndingProbe::*>(&Probe::label));
    scene("S", R"({"objects": [
      {"name": "Gone", "components": [{"type": "EndingProbe", "label": "gone"}]},
      {"name": "Stays", "components": [{"type": "EndingProbe", "label": "stays"}]},
      {"name": "Hidden", "active": false, "components": [{"type": "EndingProbe", "label": "hidden"}]}
    ]})");
    scene("T", R"({"objects": []})");
    ASSERT_TRUE(runtime->loadScene("S"));
    log().clear();
    runtime->activeScene()->destroy(*runtime->activeScene()->find("Gone"));
    EXPECT_EQ(log().lines, (Lines{"end:gone", "destroy:gone"}));
    log().clear();
    ASSERT_TRUE(runtime->loadScene("T"));
    EXPECT_EQ(log().lines, (Lines{"end:stays", "destroy:stays"}));
}

TEST_F(RuntimeTest, ALoadAskedForDuringAFrameHappensAfterIt) {
    scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]}]})");
    scene("T", R"({"objects": [{"name": "B", "components": [{"type": "Probe", "label": "b"}]}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    log().onFrameHook = [&](Probe& p) {
        if (p.label == "a") p.runtime().requestLoad("T");
    };
    log().clear();
    runFrames(*runtime, 1);
    EXPECT_EQ(runtime->activeScene()->name(), "T");
    const Lines& l = log().lines;
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "frame:a");
    // The old scene's components go before the new scene's creation steps.
    EXPECT_EQ(l[1], "destroy:a");
    EXPECT_EQ(l[2], "create:b");
    EXPECT_EQ(l[3], "start:b");
}

TEST_F(RuntimeTest, PauseAndQuitNotificationsReachLiveComponentsOnly) {
    scene("S", kThreeObjects);
    ASSERT_TRUE(runtime->loadScene("S"));
    log().clear();
    runtime->notifyPause(true);
    runtime->notifyPause(false);
    runtime->notifyQuit();
    EXPECT_EQ(log().lines, (Lines{"pause:a", "pause:b", "resume:a", "resume:b", "quit:a", "quit:b"}));
}

TEST_F(RuntimeTest, TemplateCopiesMadeDuringPlayGetTheirStepsAndKeepTheirOwnReferences) {
    templ("pair", R"({"name": "Pair", "components": [{"type": "Probe", "label": "root", "target": "Inner"}],
                      "children": [{"name": "Inner", "position": [1, 0]}]})");
    scene("S", R"({"objects": [{"name": "Placed", "template": "pair", "position": [5, 0],
                                 "set": {"Probe.label": "placed"}}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    EXPECT_EQ(probe("Placed")->label, "placed");
    auto* copy = cr::instantiateTemplate(*runtime->activeScene(), cr::TemplateName{"pair"}, {10, 2, 0});
    ASSERT_NE(copy, nullptr);
    auto* p = copy->getComponent<Probe>();
    EXPECT_EQ(p->target.get(), copy->findChild("Inner"));
    EXPECT_FLOAT_EQ(copy->findChild("Inner")->position().x, 11);
    EXPECT_EQ(log().lines.back(), "create:root");
    runFrames(*runtime, 1);
    EXPECT_EQ(p->frames, 1);
}

TEST_F(RuntimeTest, WorldTransformsComposeRotationScaleAndParents) {
    scene("S", R"({"objects": [{"name": "P", "position": [10, 0], "rotation": 90, "scale": [2, 2],
                                 "children": [{"name": "K", "position": [1, 0], "rotation": 10}]}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    auto* k = runtime->activeScene()->findPath("/P/K", nullptr);
    EXPECT_NEAR(k->position().x, 10, 1e-4);
    EXPECT_NEAR(k->position().y, 2, 1e-4);
    EXPECT_NEAR(k->rotation(), 100, 1e-4);
    k->setPosition({0, 0, 0});
    EXPECT_NEAR(k->position().x, 0, 1e-4);
    EXPECT_NEAR(k->position().y, 0, 1e-4);
    k->setRotation(0);
    EXPECT_NEAR(k->localRotation(), -90, 1e-4);
}

// An object just below the top of the scene is converted by a shorter path than one further down. K sits
// under P, K2 under a copy of P that hangs from an object at the origin that neither turns nor scales: the two
// must agree, for every scale of the parent (mirrored, squashed, set back to one), and each conversion must
// undo the other.
TEST_F(RuntimeTest, AnObjectBelowATopObjectConvertsAsOneFurtherDownDoes) {
    scene("S", R"({"objects": [
      {"name": "P", "position": [3, -2, 1], "rotation": 25, "children": [{"name": "K", "position": [1.5, 0.5, 2], "rotation": -40}]},
      {"name": "G", "children": [{"name": "P", "position": [3, -2, 1], "rotation": 25,
                                  "children": [{"name": "K", "position": [1.5, 0.5, 2], "rotation": -40}]}]}
    ]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    cr::Scene& s = *runtime->activeScene();
    cr::GameObject& p = *s.find("P");
    cr::GameObject& k = *s.findPath("/P/K", nullptr);
    cr::GameObject& p2 = *s.findPath("/G/P", nullptr);
    cr::GameObject& k2 = *s.findPath("/G/P/K", nullptr);
    struct Case {
        const char* what;
        cr::Vec2 scale;
        float mirror;  // how the parent's scale turns its children
    };
    const Case cases[] = {
        {"a parent of scale one", {1, 1}, 1},        {"a grown parent", {2, 3}, 1},
        {"a parent mirrored in x", {-1, 1}, -1},     {"a parent mirrored in y and squashed", {0.5f, -2}, -1},
        {"a parent mirrored twice", {-2, -0.5f}, 1}, {"a parent set back to scale one", {1, 1}, 1},
    };
    const cr::Vec2 w{-4.25f, 7.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.setLocalScale(c.scale);
        p2.setLocalScale(c.scale);
        const cr::Vec3 at = k.position(), at2 = k2.position();
        EXPECT_NEAR(at.x, at2.x, 1e-5f);
        EXPECT_NEAR(at.y, at2.y, 1e-5f);
        EXPECT_FLOAT_EQ(at.z, 3);
        EXPECT_FLOAT_EQ(at2.z, 3);
        EXPECT_NEAR(k.rotation(), 25 + c.mirror * -40, 1e-4f);
        EXPECT_NEAR(k2.rotation(), k.rotation(), 1e-4f);
        EXPECT_NEAR(k.localRotationFor(k.rotation()), -40, 1e-4f);
        EXPECT_NEAR(k2.localRotationFor(k2.rotation()), -40, 1e-4f);
        for (cr::GameObject* o : {&p, &k, &k2}) {
            SCOPED_TRACE(o->path());
            const cr::Vec2 there = o->transformPoint(o->inverseTransformPoint(w));
            EXPECT_NEAR(there.x, w.x, 1e-4f);
            EXPECT_NEAR(there.y, w.y, 1e-4f);
        }
        const cr::Vec2 local = k.inverseTransformPoint(w), local2 = k2.inverseTransformPoint(w);
        EXPECT_NEAR(local.x, local2.x, 1e-4f);
        EXPECT_NEAR(local.y, local2.y, 1e-4f);
        // Placing by world values and reading them back, then putting the object where it was.
        const cr::Vec3 keep = k.localPosition();
        const float keepTurn = k.localRotation();
        k.setPosition({w.x, w.y, 5});
        k.setRotation(70);
        EXPECT_NEAR(k.position().x, w.x, 1e-4f);
        EXPECT_NEAR(k.position().y, w.y, 1e-4f);
        EXPECT_NEAR(k.position().z, 5, 1e-5f);
        EXPECT_NEAR(k.rotation(), 70, 1e-4f);
        k.setLocalPose(keep, keepTurn);
    }
}

// Converting a world point into an object turned by some angle must give, bit for bit, what turning the point
// by the opposite angle gives: the pose written back after each physics step depends on it. Angles of every
// size, the awkward ones included, and a spread of random floats.
TEST_F(RuntimeTest, TurningBackByAnAngleIsTurningByTheOppositeAngleBitForBit) {
    scene("S", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    cr::GameObject& a = *runtime->activeScene()->find("A");
    cr::GameObject& b = *runtime->activeScene()->find("B");
    std::vector<float> angles = {0, 1e-30f, -1e-7f, 30, -45, 90, 180, 270, 359.99f, 720.5f, -1e6f, 3.4e38f};
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> turn(-2000, 2000);
    for (int i = 0; i < 20000; ++i) angles.push_back(turn(random));
    while (angles.size() < 40000) {  // floats of every magnitude and both signs
        const uint32_t pattern = static_cast<uint32_t>(random());
        float angle;
        std::memcpy(&angle, &pattern, sizeof angle);
        if (std::isfinite(angle)) angles.push_back(angle);
    }
    const cr::Vec2 p{1.25f, -0.75f};
    int differ = 0;
    for (const float angle : angles) {
        a.setLocalRotation(angle);
        b.setLocalRotation(-angle);
        const cr::Vec2 back = a.inverseTransformPoint(p), turned = b.transformPoint(p);
        if (std::memcmp(&back, &turned, sizeof back) != 0 && differ++ < 5)
            ADD_FAILURE() << "angle " << angle << ": " << back.x << ", " << back.y << " against " << turned.x << ", "
                          << turned.y;
        const cr::Vec2 there = a.transformPoint(back);
        if (std::fabs(angle) < 1e6f) {
            EXPECT_NEAR(there.x, p.x, 1e-5f) << angle;
            EXPECT_NEAR(there.y, p.y, 1e-5f) << angle;
        }
    }
    EXPECT_EQ(differ, 0);
}

// Systems tell a moved object by its transform version. A move anywhere above an object changes it, a move
// beside it does not, and an object moved under a new parent never shows a version it had before, however
// the two parents' own moves compare (the version is a sum of counts up the chain).
TEST_F(RuntimeTest, AMoveAboveAnObjectChangesItsVersionAndANewParentNeverBringsBackAnOldOne) {
    scene("S", R"({"objects": [
      {"name": "P1", "children": [{"name": "K", "children": [{"name": "G"}]}]},
      {"name": "P2", "position": [5, 0]}
    ]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    cr::Scene& s = *runtime->activeScene();
    cr::GameObject& p1 = *s.find("P1");
    cr::GameObject& p2 = *s.find("P2");
    cr::GameObject& k = *s.findPath("/P1/K", nullptr);
    cr::GameObject& g = *s.findPath("/P1/K/G", nullptr);
    struct Move {
        const char* what;
        std::function<void()> move;
        bool changesK, changesG;
    };
    const Move moves[] = {
        {"the grandparent's position", [&] { p1.setLocalPosition({1, 2, 0}); }, true, true},
        {"the grandparent's turn", [&] { p1.setLocalRotation(30); }, true, true},
        {"the grandparent's scale", [&] { p1.setLocalScale({2, 2}); }, true, true},
        {"the parent's pose", [&] { k.setLocalPose({1, 0, 0}, 10); }, true, true},
        {"the object itself", [&] { g.setPosition({3, 3, 0}); }, false, true},
        {"an object beside them", [&] { p2.setLocalPosition({6, 0, 0}); }, false, false},
    };
    std::set<unsigned> seenK{k.transformVersion()}, seenG{g.transformVersion()};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        const unsigned beforeK = k.transformVersion(), beforeG = g.transformVersion();
        m.move();
        EXPECT_EQ(k.transformVersion() != beforeK, m.changesK);
        EXPECT_EQ(g.transformVersion() != beforeG, m.changesG);
        seenK.insert(k.transformVersion());
        seenG.insert(g.transformVersion());
    }
    // Give the new parent the count that, added up naively after the move's own two writes (position and
    // turn), would bring back K's present version.
    while (p2.transformVersion() + 2 < p1.transformVersion()) p2.setLocalPosition(p2.localPosition());
    while (p2.transformVersion() + 2 > p1.transformVersion()) p1.setLocalPosition(p1.localPosition());
    seenK.insert(k.transformVersion());
    seenG.insert(g.transformVersion());
    const cr::Vec3 worldK = k.position();
    s.setParent(k, &p2);
    EXPECT_FALSE(seenK.count(k.transformVersion())) << "K shows a version it had under its old parent";
    EXPECT_FALSE(seenG.count(g.transformVersion())) << "G shows a version it had under its old grandparent";
    EXPECT_NEAR(k.position().x, worldK.x, 1e-4);
    EXPECT_NEAR(k.position().y, worldK.y, 1e-4);
    const unsigned underP2 = g.transformVersion();
    p1.setLocalPosition({9, 9, 0});
    EXPECT_EQ(g.transformVersion(), underP2) << "the old parent is no longer above it";
    p2.setLocalPosition({7, 0, 0});
    EXPECT_NE(g.transformVersion(), underP2);
}

// A kept component is handed back only while it is still there and still the one asked about, whether the
// object is asked about by reference or in hand.
TEST_F(RuntimeTest, AComponentCacheHandsBackWhatTheObjectHasNow) {
    for (const bool byReference : {true, false}) {
        SCOPED_TRACE(byReference ? "by reference" : "in hand");
        scene("S", R"({"objects": [
          {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
          {"name": "B", "components": [{"type": "Probe", "label": "b"}]}
        ]})");
        ASSERT_TRUE(runtime->loadScene("S"));
        cr::Scene& s = *runtime->activeScene();
        cr::ComponentCache<Probe> cache;
        auto ask = [&](cr::GameObject& o) { return byReference ? cache.on(o.ref()) : cache.on(o); };
        cr::GameObject& a = *s.find("A");
        ASSERT_NE(ask(a), nullptr);
        EXPECT_EQ(ask(a)->label, "a");
        EXPECT_EQ(ask(*s.find("B"))->label, "b") << "another object: its own component";
        EXPECT_EQ(ask(a)->label, "a");
        a.getComponent<Probe>()->remove();
        EXPECT_EQ(ask(a), nullptr) << "the kept one was removed";
        a.addComponent<Probe>()->label = "a2";
        ASSERT_NE(ask(a), nullptr);
        EXPECT_EQ(ask(a)->label, "a2");
        s.destroy(a);
        runFrames(*runtime, 1);  // A is freed
        for (int i = 0; i < 8; ++i) {  // new objects, one of which may well take A's place in memory
            cr::GameObject& fresh = s.createObject("Fresh" + std::to_string(i));
            EXPECT_EQ(ask(fresh), nullptr) << "a new object without the component";
            fresh.addComponent<Probe>()->label = "fresh";
            ASSERT_NE(ask(fresh), nullptr);
            EXPECT_EQ(ask(fresh)->label, "fresh");
        }
    }
}

// ---- refused scene files ----

struct BadScene {
    const char* name;
    const char* json;
    std::vector<const char*> mustMention;  // file, object, field, what is wrong
};
void PrintTo(const BadScene& c, std::ostream* os) { *os << c.name; }


class SceneErrors : public RuntimeTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneErrors, AreRefusedWithAClearErrorAndTheGameStaysInItsScene) {
    scene("Good", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]}]})");
    ASSERT_TRUE(runtime->loadScene("Good"));
    scene("Bad", GetParam().json);
    templ("self", R"({"template": "self"})");
    templ("pair", R"({"name": "Pair", "components": [{"type": "Probe", "label": "root"}], "children": [{"name": "Inner"}]})");
    EXPECT_FALSE(runtime->loadScene("Bad"));
    EXPECT_EQ(runtime->activeScene()->name(), "Good");
    ASSERT_FALSE(runtime->log().lines().empty());
    const std::string& line = runtime->log().lines().back();
    for (const char* word : GetParam().mustMention) EXPECT_NE(line.find(word), std::string::npos) << line;
    runFrames(*runtime, 2);  // and the game goes on
    EXPECT_EQ(probe("A")->frames, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SceneErrors,
    ::testing::Values(
        BadScene{"UnknownType", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                 {"assets/scenes/Bad.json", "/X", "unknown component type", "Nope"}},
        BadScene{"UnknownField", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "lable": "x"}]}]})",
                 {"Bad.json", "/X", "Probe.lable", "unknown field"}},
        BadScene{"WrongKind", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "label": 5}]}]})",
                 {"Bad.json", "/X", "Probe.label", "expected a string"}},
        BadScene{"DanglingReference",
                 R"({"objects": [{"name": "X", "components": [{"type": "Probe", "target": "/Nowhere"}]}]})",
                 {"Bad.json", "/X", "Probe.target", "/Nowhere"}},
        BadScene{"CodeFilledField", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "frames": 3}]}]})",
                 {"Bad.json", "Probe.frames", "cannot be set"}},
        BadScene{"LayerOutOfRange", R"({"objects": [{"name": "X", "layer": 40}]})", {"Bad.json", "/X", "layer"}},
        BadScene{"UnknownObjectKey", R"({"objects": [{"name": "X", "colour": "red"}]})", {"Bad.json", "X", "colour"}},
        BadScene{"MissingTemplate", R"({"objects": [{"template": "ghost"}]})", {"Bad.json", "ghost"}},
        BadScene{"TemplateUsesItself", R"({"objects": [{"template": "self"}]})", {"nest too deeply"}},
        BadScene{"NotJson", R"({"objects": [)", {"Bad.json", "not valid JSON"}},
        BadScene{"NoObjectsList", R"({"things": []})", {"Bad.json", "things"}},
        BadScene{"SlowMotionThatFreezesTime", R"({"objects": [{"name": "Z", "components": [{"type": "SlowMo", "SlowMoTrue": 0}]}]})",
                 {"Bad.json", "/Z", "SlowMo.SlowMoTrue", "above 0"}},
        BadScene{"SlowMotionThatRunsTimeBackwards",
                 R"({"objects": [{"name": "Z", "components": [{"type": "SlowMo", "SlowMoTrue": -0.5}]}]})",
                 {"Bad.json", "/Z", "SlowMo.SlowMoTrue", "above 0"}},
        BadScene{"SlowMotionTooFastForThePhysics",
                 R"({"objects": [{"name": "Z", "components": [{"type": "SlowMo", "SlowMoTrue": 1e30}]}]})",
                 {"Bad.json", "/Z", "SlowMo.SlowMoTrue", "at most"}},
        BadScene{"OverrideOfAnObjectNotInTheTemplate",
                 R"({"objects": [{"template": "pair", "set": {"Nowhere/Probe.label": "x"}}]})",
                 {"Bad.json", "Nowhere/Probe.label", "no object named 'Nowhere'"}},
        BadScene{"OverrideLeavingTheTemplate", R"({"objects": [{"template": "pair", "set": {"../Probe.label": "x"}}]})",
                 {"Bad.json", "../Probe.label", "inside the template"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RuntimeTest, SceneNamesThatLeaveTheScenesFolderAreRefused) {
    scene("Good", R"({"objects": []})");
    ASSERT_TRUE(runtime->loadScene("Good"));
    for (const char* name : {"../Good", "/etc/passwd", "a/b", ""}) {
        EXPECT_FALSE(runtime->loadScene(name)) << name;
        EXPECT_EQ(runtime->activeScene()->name(), "Good");
    }
}

// An override of a list of references replaces the template's list before anything is built. It once resized
// the list under references still waiting to be resolved: a shorter list leaked, a longer one wrote to freed memory.
TEST_F(RuntimeTest, AListOverrideOfAnyLengthReplacesTheTemplatesListOfReferences) {
    templ("three", R"({"name": "Three", "components": [{"type": "Probe", "label": "root", "targets": ["A", "B"]}],
                       "children": [{"name": "A"}, {"name": "B"}, {"name": "C",
                         "components": [{"type": "Probe", "label": "inner", "targets": ["../A"]}]}]})");
    struct Case {
        const char* name;
        std::vector<std::string> expected;  // the override, and what each list must hold after the load
    };
    const Case cases[] = {{"Shorter", {"C"}}, {"Empty", {}}, {"Equal", {"B", "A"}}, {"Longer", {"A", "B", "C", "A"}}};
    for (const Case& c : cases) {
        nlohmann::json fromRoot = nlohmann::json::array(), fromC = nlohmann::json::array();
        for (const auto& n : c.expected) {
            fromRoot.push_back(n);
            fromC.push_back("../" + n);
        }
        const nlohmann::json set = {{"Probe.targets", fromRoot}, {"C/Probe.targets", fromC}};
        scene("S", R"({"objects": [{"name": "T", "template": "three", "set": )" + set.dump() + "}]}");
        ASSERT_TRUE(runtime->loadScene("S")) << c.name << " " << runtime->log().lines().back();
        for (const char* path : {"/T", "/T/C"}) {
            const auto& targets = objectAt(*runtime->activeScene(), path).getComponent<Probe>()->targets;
            std::vector<std::string> names;
            for (const auto& t : targets) names.push_back(t ? t->name() : "(none)");
            EXPECT_EQ(names, c.expected) << c.name << " at " << path;
        }
    }
}

TEST_F(RuntimeTest, AnOverrideReachesIntoATemplateUsedByTheTemplate) {
    templ("inner", R"({"name": "Inner", "components": [{"type": "Probe", "label": "inner"}]})");
    templ("outer", R"({"name": "Outer", "children": [{"template": "inner"}]})");
    scene("S", R"({"objects": [{"template": "outer", "set": {"Inner/Probe.label": "changed"},
                                "children": [{"name": "Own", "components": [{"type": "Probe", "label": "own"}]}]},
                               {"name": "Second", "template": "outer", "set": {"Own/Probe.label": "mine"},
                                "children": [{"name": "Own", "components": [{"type": "Probe", "label": "own"}]}]}]})");
    ASSERT_TRUE(runtime->loadScene("S")) << runtime->log().lines().back();
    EXPECT_EQ(objectAt(*runtime->activeScene(), "/Outer/Inner").getComponent<Probe>()->label, "changed");
    EXPECT_EQ(objectAt(*runtime->activeScene(), "/Second/Own").getComponent<Probe>()->label, "mine");
    EXPECT_EQ(objectAt(*runtime->activeScene(), "/Second/Inner").getComponent<Probe>()->label, "inner");
}

TEST_F(RuntimeTest, ObjectsNestedThousandsDeepAreRefusedWithAClearError) {
    std::string nested = R"({"name": "X"})";
    for (int i = 0; i < 5000; ++i) nested = R"({"name": "X", "children": [)" + nested + "]}";
    for (const std::string& text : {R"({"objects": [)" + nested + "]}", R"({"objects": [)" + std::string(200000, '[') + "]}"}) {
        scene("Deep", text);
        EXPECT_FALSE(runtime->loadScene("Deep"));
        EXPECT_NE(runtime->log().lines().back().find("Deep.json"), std::string::npos) << runtime->log().lines().back();
        EXPECT_NE(runtime->log().lines().back().find("levels"), std::string::npos) << runtime->log().lines().back();
    }
    std::string fine = R"({"name": "X"})";
    for (int i = 0; i < 30; ++i) fine = R"({"name": "X", "children": [)" + fine + "]}";
    scene("Fine", R"({"objects": [)" + fine + "]}");
    EXPECT_TRUE(runtime->loadScene("Fine"));
}

// A shipped file that cannot be read (here a directory in its place) once ended the game with an exception.
TEST_F(RuntimeTest, AShippedFileThatCannotBeReadIsALoggedErrorNotACrash) {
    scene("Good", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]}]})");
    ASSERT_TRUE(runtime->loadScene("Good"));
    std::filesystem::create_directories(dir.path() / "assets" / "scenes" / "Dir.json");
    EXPECT_FALSE(runtime->loadScene("Dir"));
    EXPECT_NE(runtime->log().lines().back().find("is a directory"), std::string::npos) << runtime->log().lines().back();

    std::filesystem::create_directories(dir.path() / "assets" / "templates" / "dir.json");
    scene("UsesDir", R"({"objects": [{"template": "dir"}]})");
    EXPECT_FALSE(runtime->loadScene("UsesDir"));
    EXPECT_NE(runtime->log().lines().back().find("is a directory"), std::string::npos) << runtime->log().lines().back();

    std::filesystem::create_directories(dir.path() / "assets" / "animations" / "dir.json");
    scene("AnimDir", R"({"objects": [{"name": "A", "components": [{"type": "Animator", "controller": "dir"}]}]})");
    EXPECT_FALSE(runtime->loadScene("AnimDir"));
    EXPECT_NE(runtime->log().lines().back().find("is a directory"), std::string::npos) << runtime->log().lines().back();
    EXPECT_EQ(runtime->activeScene()->name(), "Good");
}

// A load asked for from inside a step of the running scene must not free that scene under it.
TEST_F(RuntimeTest, LoadSceneFromInsideAFrameStepWaitsForTheEndOfTheFrame) {
    scene("S", kThreeObjects);
    scene("T", R"({"objects": [{"name": "T", "components": [{"type": "Probe", "label": "t"}]}]})");
    ASSERT_TRUE(runtime->loadScene("S"));
    log().onFrameHook = [](Probe& p) {
        if (p.label == "a") p.scene().runtime().loadScene("T");
    };
    log().clear();
    runFrames(*runtime, 1);
    log().onFrameHook = nullptr;
    EXPECT_EQ(runtime->activeScene()->name(), "T");
    EXPECT_EQ(linesStarting(log(), "frame:"), (Lines{"frame:a", "frame:b"})) << "the frame ends in the old scene";
    runFrames(*runtime, 1);
    EXPECT_EQ(probe("T")->frames, 1);
}

}  // namespace
}  // namespace crtest

namespace crtest {
namespace {

// Services that outlive scenes: one per type and per runtime, made on first use, replaced by setShared.
struct CounterService {
    int value = 0;
};
struct NameService {
    std::string name = "made on first use";
};

TEST(SharedServices, AreOnePerTypeAndRuntimeAndAReplacementIsWhatLaterLookupsSee) {
    TempDir dir;
    auto first = makeRuntime(testConfig(dir.path() / "first"));
    auto second = makeRuntime(testConfig(dir.path() / "second"));
    first->shared<CounterService>().value = 7;
    EXPECT_EQ(&first->shared<CounterService>(), &first->shared<CounterService>()) << "the same instance each time";
    EXPECT_EQ(first->shared<CounterService>().value, 7);
    EXPECT_EQ(second->shared<CounterService>().value, 0) << "another runtime has a service of its own";
    EXPECT_NE(static_cast<void*>(&first->shared<CounterService>()), static_cast<void*>(&first->shared<NameService>()));
    EXPECT_EQ(first->shared<NameService>().name, "made on first use");

    auto replacement = std::make_shared<CounterService>();
    replacement->value = 42;
    first->setShared(replacement);
    EXPECT_EQ(&first->shared<CounterService>(), replacement.get()) << "a lookup after setShared sees the replacement";
    EXPECT_EQ(second->shared<CounterService>().value, 0);

    first->setShared(std::shared_ptr<CounterService>{});
    EXPECT_EQ(first->shared<CounterService>().value, 0) << "a cleared service is made anew on the next lookup";
    EXPECT_EQ(replacement->value, 42);

    // A service set before its first lookup is the one found.
    auto named = std::make_shared<NameService>();
    named->name = "set first";
    second->setShared(named);
    EXPECT_EQ(second->shared<NameService>().name, "set first");
}

TEST(RandomNumbers, AreReproducibleFromTheSeedAndStayInTheirHalfOpenRange) {
    cr::Random a(42), b(42), c(43);
    std::vector<int> fromA, fromB, fromC;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        fromA.push_back(a.range(1, 4));
        fromB.push_back(b.range(1, 4));
        fromC.push_back(c.range(1, 4));
        seen.insert(fromA.back());
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3})) << "the upper bound is never drawn, every other value is";
    EXPECT_EQ(a.range(5, 5), 5) << "an empty range gives its lower bound";
    EXPECT_EQ(a.range(5, 2), 5);
}

}  // namespace
}  // namespace crtest
