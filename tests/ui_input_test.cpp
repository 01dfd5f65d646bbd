// Pointers and keys: which control a pointer reaches (draw order, hidden panels, canvas order, images that
// block or let the pointer through), and how buttons route press, release and click to the operations
// wired to them, for one or two fingers and for keys.
#include <gtest/gtest.h>

#include "support/recording_painter.h"
#include "support/ui_scene.h"

namespace crtest {
namespace {

// Loads small scenes described in JSON, feeds them pointer and key events, and checks which
// control a point reaches or which operations were recorded. The hit tests and the button tests
// each rebuild their scene in SetUp, so a test may hide or change objects without affecting the
// next; the call tests load a scene of their own. Buttons log their events by name, and takeCalls
// hands over the list and empties it, so each comparison covers only what happened since the
// previous one. Because whole lists are compared, an extra, missing or reordered call fails as
// well.
class UiHitTest : public UiSceneTest {
protected:
    void SetUp() override {
        json iconButton = buttonObject("IconButton", rectAt(-400, 0, 100, 100));
        // The erase goes by position, so it relies on the image being second in the component list
        // that buttonObject builds.
        iconButton["components"].erase(1);  // no image of its own: its child icon takes the hits
        iconButton["children"] = {{{"name", "Icon"}, {"components", {stretch(), image()}}}};
        // Within a canvas, list order is draw order, so moving an entry changes the expected hits.
        // Two pairs share a place on purpose: Top with RightLow, and EarlierSame with LaterSame.
        // The stretched Panel would cover everything in Low listed before it, which is why it
        // starts inactive.
        load({canvas("High", {buttonObject("Top", rectAt(600, 0, 200, 200))}, 5),
              canvas("Low",
                     {buttonObject("Under", rectAt(0, 0, 400, 400)),
                      buttonObject("Over", rectAt(0, 0, 200, 200)),
                      {{"name", "Panel"},
                       {"active", false},
                       {"components", {stretch(), image()}},
                       {"children", {buttonObject("PanelButton", rectAt(0, 0, 100, 100))}}},
                      {{"name", "Glass"}, {"components", {stretch(), {{"type", "Image"}, {"raycastTarget", false}}}}},
                      iconButton,
                      buttonObject("Behind", rectAt(-700, 0, 100, 100)),
                      {{"name", "Blocker"}, {"components", {rectAt(-700, 0, 200, 200), image()}}},
                      buttonObject("RightLow", rectAt(600, 0, 200, 200)),
                      buttonObject("EarlierSame", rectAt(-300, -300, 100, 100)),
                      buttonObject("BehindLocked", rectAt(0, 300, 300, 300)),
                      buttonObject("Locked", rectAt(0, 300, 100, 100), {{"interactable", false}})}),
              canvas("Later", {buttonObject("LaterSame", rectAt(-300, -300, 100, 100))})});
    }
};

TEST_F(UiHitTest, TheTopmostImageInDrawOrderFindsItsControl) {
    struct Case {
        cr::Vec2 point;
        // Name of the object holding the control; empty when the pointer reaches none.
        const char* control;
        const char* why;
    };
    // Points are measured from the canvas centre with y up. Over spans -100 to 100 and Under -200
    // to 200, so x = 150 misses the first and lands on the second.
    const Case cases[] = {
        {at(0, 0), "Over", "a later sibling is drawn on top; the full-screen glass above takes no hits"},
        {at(150, 0), "Under", "outside the smaller button on top"},
        {at(-400, 0), "IconButton", "the icon's parent handles it"},
        {at(-700, 0), "", "an image without a control blocks the button below it"},
        {at(600, 0), "Top", "a canvas with a higher sort order is on top, though earlier in the scene"},
        {at(-300, -300), "LaterSame", "equal sort orders: the later canvas is on top"},
        {at(0, 300), "Locked", "a button that is not interactable still takes the pointer"},
        {at(900, 500), "", "nothing there"},
    };
    // The expectation does not stop the loop, so one run reports every wrong case, each with its
    // reason.
    for (const Case& c : cases) EXPECT_EQ(controlAt(c.point), c.control) << c.why;
}

TEST_F(UiHitTest, HiddenPanelsAndSwitchedOffImagesTakeNoHits) {
    object("/Low/Panel").setActive(true);
    // PanelButton is a child of the panel, so it is drawn over the panel's own image and wins at
    // the centre.
    EXPECT_EQ(controlAt(at(0, 0)), "PanelButton");
    // PanelButton reaches only to x = 50. At 150 the hit goes to the panel's image, which has no
    // button on itself or above it, so the result is empty.
    EXPECT_EQ(controlAt(at(150, 0)), "") << "the shown panel covers the buttons below";
    object("/Low/Panel").setActive(false);
    EXPECT_EQ(controlAt(at(0, 0)), "Over");

    // Only the image is switched off. The button component stays on, yet without an image to hit
    // the pointer falls through to Under.
    get<cr::Image>("/Low/Over").setEnabled(false);
    EXPECT_EQ(controlAt(at(0, 0)), "Under");
    object("/Low/Over").setActive(true);
    // Hiding a canvas takes its whole subtree out of hit testing, while the other canvases go on
    // taking hits.
    object("/Low").setActive(false);
    EXPECT_EQ(controlAt(at(0, 0)), "");
    EXPECT_EQ(controlAt(at(600, 0)), "Top");
}

// Three taps, but only the first may leave calls: the second ends at a button that is not
// interactable, the third at an image without a control. Neither is passed on to the button below.
TEST_F(UiHitTest, APressReachesOnlyTheControlOnTop) {
    tap(at(0, 0));
    tap(at(0, 300));  // the locked button swallows it; the one below hears nothing
    tap(at(-700, 0));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Over:press", "Over:release", "Over:click"}));
}

class UiButtonTest : public UiSceneTest {
protected:
    // Gas has two keys so that holds can overlap. Tilt and Hidden share "Up", with Hidden inside
    // an inactive panel, to show that a hidden button does not compete for its key.
    void SetUp() override {
        load({canvas("UI", {buttonObject("Gas", rectAt(600, -300, 200, 200), {{"keys", {"Right", "D"}}}),
                            buttonObject("Tilt", rectAt(-600, -300, 200, 200), {{"keys", {"Up"}}}),
                            {{"name", "Panel"},
                             {"active", false},
                             {"children", {buttonObject("Hidden", rectAt(0, 0, 100, 100), {{"keys", {"Up"}}})}}}})});
    }
    cr::Button& gas() { return get<cr::Button>("/UI/Gas"); }
    cr::Button& tilt() { return get<cr::Button>("/UI/Tilt"); }
    // The first two are the centres of their buttons; the third lies over no shown control, so
    // sliding there leaves both buttons.
    const cr::Vec2 gasPoint = at(600, -300), tiltPoint = at(-600, -300), away = at(0, 200);

    // The colour the gas pedal's image is painted with now.
    cr::Color gasColour() {
        RecordingPainter painter;
        ui().paint(painter);
        // Finds the fill by its top-left corner in canvas units with y down: 960 + 600 - 100 =
        // 1460 and 540 + 300 - 100 = 740. Moving or resizing Gas in SetUp means changing these
        // numbers too.
        for (const auto& c : painter.calls)
            if (c.kind == "fill" && c.rect.x == 1460 && c.rect.y == 740) return c.color;
        // A fatal assertion needs a function that returns void, so this records the failure and
        // returns a default colour.
        ADD_FAILURE() << "the gas pedal was not painted";
        return {};
    }
};

// Press is sent on the way down. On the lift, release comes before click, and the button is
// already up when the calls are read.
TEST_F(UiButtonTest, PressOnDownReleaseAndClickOnLift) {
    down(gasPoint);
    EXPECT_TRUE(gas().isPressed());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press"}));
    up(gasPoint);
    EXPECT_FALSE(gas().isPressed());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:release", "Gas:click"}));
}

// Whether a click follows is decided by where the finger is at the lift, not by where it went in
// between. The release comes in either case, so whatever the press started is also ended.
TEST_F(UiButtonTest, AFingerThatSlidesOffReleasesWithoutAClick) {
    down(gasPoint);
    move(away);
    EXPECT_TRUE(gas().isPressed()) << "held until the finger is lifted";
    up(away);
    EXPECT_FALSE(gas().isPressed());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Gas:release"}));

    down(gasPoint);
    move(away);
    move(gasPoint);  // back over it before the lift: a click after all
    up(gasPoint);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Gas:release", "Gas:click"}));

    down(gasPoint);
    up(tiltPoint);  // lifted over another button: that one hears nothing
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Gas:release"}));
}

// Each pointer id keeps its own hold, so lifting one finger leaves the button under the other
// pressed.
TEST_F(UiButtonTest, TwoFingersHoldTwoButtons) {
    down(gasPoint, 1);
    down(tiltPoint, 2);
    EXPECT_TRUE(gas().isPressed());
    EXPECT_TRUE(tilt().isPressed());
    up(gasPoint, 1);
    EXPECT_FALSE(gas().isPressed());
    EXPECT_TRUE(tilt().isPressed()) << "the other finger still holds it";
    up(tiltPoint, 2);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Tilt:press", "Gas:release", "Gas:click",
                                                     "Tilt:release", "Tilt:click"}));

    // Two fingers on one button: one press, released when the second lifts.
    down(gasPoint, 1);
    // The button is already held, so the second finger adds no press; the first lift adds no
    // release either.
    down(gasPoint, 2);
    up(gasPoint, 1);
    EXPECT_TRUE(gas().isPressed());
    up(gasPoint, 2);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Gas:release", "Gas:click"}));
}

TEST_F(UiButtonTest, AKeyActsThroughItsButtonAndShowsItPressed) {
    // Taken before the key goes down, as the reference for both the darker held colour and the
    // return to normal.
    const cr::Color idle = gasColour();
    ui().key("Right", true);
    EXPECT_TRUE(gas().isPressed());
    const cr::Color held = gasColour();
    EXPECT_LT(held.r, idle.r);
    EXPECT_LT(held.g, idle.g);
    ui().key("Right", true);  // the key repeats: no second press
    ui().key("Right", false);
    EXPECT_FALSE(gas().isPressed());
    EXPECT_EQ(gasColour(), idle);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Gas:release", "Gas:click"}));

    ui().key("Up", true);  // the hidden button bound to the same key stays out of it
    ui().key("Up", false);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Tilt:press", "Tilt:release", "Tilt:click"}));
}

// A button stays down while at least one of its holds remains, and only the last one to go sends
// release and click.
TEST_F(UiButtonTest, TwoKeysOnOneButtonReleaseWhenBothAreUp) {
    ui().key("Right", true);
    ui().key("d", true);  // key names in any case
    ui().key("Right", false);
    EXPECT_TRUE(gas().isPressed());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press"}));
    ui().key("D", false);
    EXPECT_FALSE(gas().isPressed());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:release", "Gas:click"}));

    // A key and a finger together: the finger's lift alone does not let go.
    ui().key("D", true);
    // The key already holds the button, so the finger's press and lift, though both over Gas,
    // leave no calls of their own.
    down(gasPoint);
    up(gasPoint);
    EXPECT_TRUE(gas().isPressed());
    ui().key("D", false);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Gas:release", "Gas:click"}));
}

TEST_F(UiButtonTest, HidingAHeldButtonReleasesItAndLettingGoOfEverything) {
    down(gasPoint);
    // Hiding ends the hold at once with a release but no click, and the later lift adds nothing.
    object("/UI/Gas").setActive(false);
    EXPECT_FALSE(gas().isPressed());
    up(gasPoint);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Gas:release"}));

    object("/UI/Gas").setActive(true);
    ui().key("Right", true);
    down(tiltPoint, 3);
    // Both buttons are released without a click. The expected list also fixes the order: Tilt,
    // held by a finger, goes before Gas, held by a key.
    ui().releaseAll();  // the window lost focus
    EXPECT_FALSE(gas().isPressed());
    EXPECT_FALSE(tilt().isPressed());
    ui().key("Right", false);  // its lift after focus came back is not a second release
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Tilt:press", "Tilt:release", "Gas:release"}));
}

// press() and release() called from code give the same three events as a finger, click included,
// and are refused while the button is hidden.
TEST_F(UiButtonTest, CodeAndTheRunnerPressThroughTheSameButton) {
    gas().press();
    EXPECT_TRUE(gas().isPressed());
    gas().release();
    get<cr::Button>("/UI/Panel/Hidden").press();  // hidden: a player could not press it
    EXPECT_FALSE(get<cr::Button>("/UI/Panel/Hidden").isPressed());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Gas:press", "Gas:release", "Gas:click"}));
}

class UiCallTest : public UiSceneTest {};

// Covers a whole number, a fraction and a boolean as arguments. The panel starts inactive, so
// finding it active shows that the last call ran too.
TEST_F(UiCallTest, CallsPassArgumentsAndShowPanels) {
    load({canvas("UI", {{{"name", "Log"}, {"components", {callLog("Log")}}},
                        {{"name", "Panel"}, {"active", false}},
                        {{"name", "Go"},
                         {"components",
                          {rectAt(0, 0, 200, 200), image(),
                           {{"type", "Button"},
                            {"onClick",
                             {{{"target", "/UI/Log"}, {"call", "CallLog.Choose"}, {"arg", 7}},
                              {{"target", "/UI/Log"}, {"call", "CallLog.Amount"}, {"arg", 0.5}},
                              {{"target", "/UI/Panel"}, {"call", "GameObject.SetActive"}, {"arg", true}}}}}}}}})});
    tap(at(0, 0));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Log:choose:7", "Log:amount:0.500000"}));
    EXPECT_TRUE(object("/UI/Panel").activeSelf());
}

// Five of the six calls fail, each for a different reason: unknown operation, an operation that
// throws or reports an error, destroyed target, missing argument, missing component. The valid one
// comes last, so it is recorded only if the failures before it do not stop the list.
TEST_F(UiCallTest, FailedCallsAreLoggedOnceAndTheOthersStillRun) {
    load({canvas("UI", {{{"name", "Gone"}, {"components", {callLog("Gone")}}},
                        {{"name", "Broken"},
                         {"components",
                          {rectAt(0, 0, 200, 200), image(), callLog("Broken"),
                           {{"type", "Button"},
                            {"onClick",
                             {call(".", "CallLog.Nope"), call(".", "CallLog.Fail"), call("/UI/Gone", "CallLog.Click"),
                              call(".", "CallLog.Choose"), call(".", "Text.Anything"), call(".", "CallLog.Click")}}}}}}})});
    EXPECT_EQ(logCount("'CallLog.Nope' is not a known operation"), 1) << "a warning when the scene loads";
    // Destroyed after loading, so the call had a target to begin with and loses it before the tap.
    scene().destroy(object("/UI/Gone"));
    tap(at(0, 0));
    // The second tap repeats every failure; the counts of one below show that the repeats are not
    // logged, while the valid click runs both times.
    tap(at(0, 0));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Broken:click", "Broken:click"}));
    EXPECT_EQ(logCount("CallLog has no operation 'Nope'"), 1);
    EXPECT_EQ(logCount("CallLog.Fail failed: broken on purpose"), 1);
    EXPECT_EQ(logCount("its target is gone"), 1);
    EXPECT_EQ(logCount("CallLog.Choose takes a whole number"), 1);
    EXPECT_EQ(logCount("'/UI/Broken' has no Text"), 1);
}

TEST_F(UiCallTest, ACallThatReplacesTheSceneEndsTheEventThere) {
    load({canvas("UI", {buttonObject("Again", rectAt(0, 0, 200, 200),
                                     {{"keys", {"R"}},
                                      {"onPress", {call(".", "CallLog.Reload"), call(".", "CallLog.Press")}}})})});
    // Kept only to compare addresses; it must not be followed once the scene has been replaced.
    cr::Scene* first = &scene();
    down(at(0, 0));
    ASSERT_NE(&scene(), first) << "the scene was loaded again";
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Again:reload"})) << "the rest of the old scene's calls are dropped";
    up(at(0, 0));  // the new scene never saw the press
    EXPECT_TRUE(takeCalls().empty());
    // The same with a key: the press replaces the scene, and the lift then reaches a button that
    // was never pressed, so there is no release or click.
    ui().key("R", true);
    ui().key("R", false);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Again:reload"}));
    frames(2);
    // Looked up afresh, because a reference taken before the reload would belong to the old scene.
    EXPECT_FALSE(get<cr::Button>("/UI/Again").isPressed());
}

}  // namespace
}  // namespace crtest
