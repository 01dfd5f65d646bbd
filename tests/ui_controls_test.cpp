// The drop-down list, the slider and the scroll view, driven through the real runtime by pointers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "support/probe.h"
#include "support/recording_painter.h"
#include "support/ui_scene.h"

namespace crtest {
namespace {

// ---------------------------------------------------------------------------------------------------
class UiDropdownTest : public UiSceneTest {
protected:
    // The button "Behind" spans y from -350 to -50, so both rows of the open list lie over it and
    // any press that leaks through the list shows up in the log. The list starts on option 1,
    // "English", which makes a tap on row 0 a real change.
    void SetUp() override {
        load({canvas("UI", {buttonObject("Behind", rectAt(0, -200, 400, 300)),
                            {{"name", "Lang"},
                             {"components",
                              {rectAt(0, 0, 300, 60), image(),
                               {{"type", "Dropdown"},
                                {"options", {"Русский", "English"}},
                                {"value", 1},
                                {"onValueChanged", {call(".", "CallLog.Choose")}}},
                               callLog("Lang")}}},
                            {{"name", "Footer"}, {"components", {rectAt(0, -500, 300, 50), text("footer")}}}})});
    }
    cr::Dropdown& lang() { return get<cr::Dropdown>("/UI/Lang"); }
    // The list opens below the 60-unit-high drop-down, one row of the same height per option.
    const cr::Vec2 caption = at(0, 0), row0 = at(0, -60), row1 = at(0, -120);
};

// The footer is a later sibling of the drop-down, so finding the two rows after "footer" in the
// painted texts shows that the open list is drawn after the rest of the tree, not at the
// drop-down's own place in it.
TEST_F(UiDropdownTest, ChoosingAnOptionCallsTheOperationWithItsIndex) {
    tap(caption);
    ASSERT_TRUE(lang().isOpen());
    RecordingPainter painter;
    ui().paint(painter);
    EXPECT_EQ(painter.texts(), (std::vector<std::string>{"English", "\u25BC", "footer", "Русский", "English"}))
        << "the caption in its place, the open list over everything";

    tap(row0);
    EXPECT_FALSE(lang().isOpen());
    EXPECT_EQ(lang().getValue(), 0);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Lang:choose:0"})) << "the button under the list hears nothing";

    // takeCalls() hands over what was logged since it was last called, so the empty result below
    // covers only this second opening.
    tap(caption);
    tap(row0);  // the option already chosen: no call
    EXPECT_FALSE(lang().isOpen());
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(UiDropdownTest, APressOutsideTheOpenListOnlyClosesIt) {
    tap(caption);
    // This point lies outside the list, the drop-down and the button, so only the closing of the
    // list can be seen.
    tap(at(700, 400));
    EXPECT_FALSE(lang().isOpen());
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(lang().getValue(), 1);

    tap(caption);
    // Press and release must land on the same row to count as a choice. On a mismatch the list
    // stays open, which is why the next tap on the caption closes it instead of opening it.
    down(row1);
    up(row0);  // pressed one row, lifted over another: no choice
    EXPECT_TRUE(lang().isOpen());
    EXPECT_TRUE(takeCalls().empty());
    tap(caption);  // a second click on the drop-down closes it
    EXPECT_FALSE(lang().isOpen());
    // Row 0 is at y = -60, just inside the button's top edge at -50. With the list closed the same
    // point belongs to the button.
    tap(row0);  // now the button below gets it
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Behind:press", "Behind:release", "Behind:click"}));
}

// Contrasts the two setters: the first changes value and caption silently, while setValue calls
// the operation, but only when the clamped index differs from the current one.
TEST_F(UiDropdownTest, SetValueWithoutNotifyOnlyShowsTheChoice) {
    lang().setValueWithoutNotify(0);
    EXPECT_EQ(lang().getValue(), 0);
    EXPECT_TRUE(takeCalls().empty());
    RecordingPainter painter;
    ui().paint(painter);
    EXPECT_EQ(painter.texts().front(), "Русский");

    // From 0, the first call moves to 1 and is logged. The repeat and the 9, clamped to 1, change
    // nothing. The -3 is clamped to 0 and logged, so four calls leave two entries.
    lang().setValue(1);
    lang().setValue(1);  // no change, no call
    lang().setValue(9);  // beyond the options: the last one, already chosen
    lang().setValue(-3);
    EXPECT_EQ(lang().getValue(), 0);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Lang:choose:1", "Lang:choose:0"}));
}

// The list has to close as soon as the object is deactivated, with no frame run in between.
// Otherwise it would go on being painted and taking presses for a control that is hidden.
TEST_F(UiDropdownTest, HidingTheDropdownClosesItsList) {
    tap(caption);
    object("/UI/Lang").setActive(false);
    EXPECT_FALSE(lang().isOpen());
    RecordingPainter painter;
    ui().paint(painter);
    EXPECT_EQ(painter.texts(), (std::vector<std::string>{"footer"}));
    object("/UI/Lang").setActive(true);
    EXPECT_FALSE(lang().isOpen()) << "it comes back closed";
    // Being marked closed is not enough: the tap must reach the button, which shows that no row
    // still takes the pointer there.
    tap(row0);
    EXPECT_EQ(takeCalls().front(), "Behind:press");
}

// ---------------------------------------------------------------------------------------------------
class UiSliderTest : public UiSceneTest {
protected:
    // Two sliders with different roles: "Bar" runs from 0 to 1, has a fill and a handle and does
    // not name itself interactable, while "Knob" is interactable, runs from 10 to 20 and reports
    // its changes. Both are 400 units wide and centred, so they span x from -200 to 200.
    void SetUp() override {
        load({canvas("UI", {{{"name", "Bar"},
                             {"components",
                              {rectAt(0, 200, 400, 40), image(),
                               {{"type", "Slider"}, {"fill", "Fill"}, {"handle", "Handle"}}, callLog("Bar")}},
                             {"children",
                              {{{"name", "Fill"}, {"components", {stretch(), image()}}},
                               {{"name", "Handle"}, {"components", {rectAt(0, 0, 20, 60), image()}}}}}},
                            {{"name", "Knob"},
                             {"components",
                              {rectAt(0, -200, 400, 40), image(),
                               {{"type", "Slider"},
                                {"interactable", true},
                                {"minValue", 10},
                                {"maxValue", 20},
                                {"value", 10},
                                {"onValueChanged", {call(".", "CallLog.Amount")}}},
                               callLog("Knob")}}}})});
    }
    cr::Slider& bar() { return get<cr::Slider>("/UI/Bar"); }
    cr::Slider& knob() { return get<cr::Slider>("/UI/Knob"); }
};

TEST_F(UiSliderTest, ValuesAreClampedToTheRange) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* slider;
        float set, expected;
    };
    // The cases run in order on the same two sliders, each starting from the value the one before
    // it left. The NaN case therefore begins at 1 and must still read 1.
    const Case cases[] = {
        {"/UI/Bar", 0.25f, 0.25f}, {"/UI/Bar", -0.5f, 0},  {"/UI/Bar", 2, 1},      {"/UI/Bar", nan, 1},
        {"/UI/Bar", -inf, 0},      {"/UI/Bar", inf, 1},    {"/UI/Knob", 5, 10},    {"/UI/Knob", 15, 15},
        {"/UI/Knob", 25, 20},
    };
    for (const Case& c : cases) {
        auto& s = get<cr::Slider>(c.slider);
        s.setValue(c.set);
        EXPECT_EQ(s.getValue(), c.expected) << c.slider << " set to " << c.set;
    }
    bar().value = 7;  // set from outside the operation (data, the runner): read back clamped
    EXPECT_EQ(bar().getValue(), 1);
    bar().minValue = 3;  // a broken range holds its minimum
    bar().maxValue = 1;
    // The 2 lies between the two swapped limits, yet the minimum of 3 is what must be read back.
    bar().setValue(2);
    EXPECT_EQ(bar().getValue(), 3);
    // Knob has an operation wired to onValueChanged and was just moved from 10 to 15 and 20, so
    // the empty log shows that setValue itself does not notify.
    EXPECT_TRUE(takeCalls().empty()) << "code that sets the value calls nothing";
}

// Rectangles are in canvas units with the centre at x = 960, so the bar's left edge is 960 - 200 =
// 760. They are read straight after setValue, with no frame run, so the setter must lay out the
// parts itself.
TEST_F(UiSliderTest, TheFillCoversTheValuesShareOfTheWidth) {
    bar().setValue(0.25f);
    const cr::UiRect fill = get<cr::RectTransform>("/UI/Bar/Fill").rect();
    EXPECT_FLOAT_EQ(fill.x, 760);  // the bar's left edge
    EXPECT_FLOAT_EQ(fill.w, 100);
    EXPECT_FLOAT_EQ(fill.h, 40);
    const cr::UiRect handle = get<cr::RectTransform>("/UI/Bar/Handle").rect();
    // The handle is centred on the end of the fill, 760 + 100 = 860, and keeps its own width.
    EXPECT_FLOAT_EQ(handle.x + handle.w / 2, 860);
    EXPECT_FLOAT_EQ(handle.w, 20);

    bar().value = 0.5f;  // a field written directly is laid out by the next frame
    frames(1);
    RecordingPainter painter;
    ui().paint(painter);
    bool painted = false;
    // Other images are painted too, so the loop looks for one fill with the expected rectangle:
    // half of 400 is 200, starting at the same left edge.
    for (const auto& c : painter.calls) painted |= c.kind == "fill" && c.rect.x == 760 && c.rect.w == 200 && c.rect.h == 40;
    EXPECT_TRUE(painted);
}

// A progress bar is set from a per-frame step earlier in the frame than its own. Its own step then lays out
// again only when something it reads changed after the set: the frame still ends with what the fields say.
class UiSliderSetInAFrame : public UiSceneTest {
protected:
    void SetUp() override {
        load({});  // the runtime, so the probe can be registered before the scene that holds one
        registerProbe(rt().registry());
    }
};

// In each case the hook sets 0.25, which lays the bar out at once, and then changes one thing the
// layout depends on. The width is read only after the frame has ended, so a bar that skipped its
// own step because of the earlier set would keep the old width and fail.
TEST_F(UiSliderSetInAFrame, EndsTheFrameLaidOutAsItsFieldsSayWhateverWasWrittenAfterTheSet) {
    struct Case {
        const char* what;
        std::function<void(cr::Slider&, cr::Scene&)> after;  // written after setValue(0.25), same frame
        const char* fill;                                     // the part that is the fill at the end
        float fillWidth;                                      // of the 400-wide bar at the frame's end
    };
    // Widths of the 400-wide bar: 0.25 gives 100 and 0.75 gives 300. With the maximum lowered to
    // 0.5, the value 0.25 is half of the range and gives 200. In the last case the width is the
    // same, but another part must take it.
    const Case cases[] = {
        {"nothing", [](cr::Slider&, cr::Scene&) {}, "/UI/Bar/Fill", 100},
        {"the value field", [](cr::Slider& s, cr::Scene&) { s.value = 0.75f; }, "/UI/Bar/Fill", 300},
        {"the range", [](cr::Slider& s, cr::Scene&) { s.maxValue = 0.5f; }, "/UI/Bar/Fill", 200},
        {"the fill, now another part",
         [](cr::Slider& s, cr::Scene& scene) { s.fill = scene.findPath("/UI/Bar/Other", nullptr)->ref(); },
         "/UI/Bar/Other", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scene is loaded afresh for every case, so a changed range or fill does not carry
        // over. The setter is listed ahead of the canvas because its step has to run before the
        // bar's.
        load({{{"name", "Setter"}, {"components", {{{"type", "Probe"}, {"label", "setter"}}}}},
              canvas("UI", {{{"name", "Bar"},
                             {"components", {rectAt(0, 200, 400, 40), image(),
                                             {{"type", "Slider"}, {"fill", "Fill"}, {"handle", "Handle"}}}},
                             {"children",
                              {{{"name", "Fill"}, {"components", {stretch(), image()}}},
                               {{"name", "Other"}, {"components", {stretch(), image()}}},
                               {{"name", "Handle"}, {"components", {rectAt(0, 0, 20, 60), image()}}}}}}})});
        auto& bar = get<cr::Slider>("/UI/Bar");
        auto& probes = rt().shared<ProbeLog>();
        probes.onFrameHook = [&](Probe&) {  // the setter's step comes before the bar's
            bar.setValue(0.25f);
            c.after(bar, scene());
        };
        frames(1);
        // The hook holds references to the bar and to this case's locals, so it is removed before
        // they go out of scope and the next load replaces the scene.
        probes.onFrameHook = nullptr;
        EXPECT_FLOAT_EQ(get<cr::RectTransform>(c.fill).rect().w, c.fillWidth);
    }
}

// The bar spans -200 to 200, so x = 100 is (100 + 200) / 400 = 0.75 of the way, and 10 + 0.75 × 10
// = 17.5.
TEST_F(UiSliderTest, AnInteractableSliderFollowsThePointer) {
    down(at(100, -200));  // three quarters of the way across
    EXPECT_FLOAT_EQ(knob().getValue(), 17.5f);
    // Far beyond the right end: the slider keeps following the pointer outside its rectangle and
    // holds at its maximum. Lifting at the same place changes nothing, so just two calls are
    // logged.
    move(at(900, -200));
    EXPECT_FLOAT_EQ(knob().getValue(), 20);
    up(at(900, -200));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Knob:amount:17.500000", "Knob:amount:20.000000"}));

    tap(at(0, 200));  // the progress bar is not dragged by the pointer
    EXPECT_EQ(bar().getValue(), 0);
    EXPECT_TRUE(takeCalls().empty());
}

// ---------------------------------------------------------------------------------------------------
class UiScrollTest : public UiSceneTest {
protected:
    // The viewport is the view itself, 800 wide and so x from -400 to 400. The panel covers -150
    // to 150, the card 150 to 250, and the far card starts at 650, out of sight. The log sits on
    // an object outside the view, so it stays active when a test hides the view.
    void SetUp() override {
        load({canvas("UI", {{{"name", "View"},
                             {"components",
                              {rectAt(0, 0, 800, 300), image(),
                               {{"type", "ScrollRect"},
                                {"content", "Content"},
                                {"viewport", "."},
                                {"onBeginDrag", {call("/UI/Log", "CallLog.Scrolling")}},
                                {"onEndDrag", {call("/UI/Log", "CallLog.Scrolling")}}}}},
                             {"children",
                              {{{"name", "Content"},
                                {"components", {rectAt(0, 0, 100, 100)}},
                                {"children",
                                 {{{"name", "Panel"}, {"components", {rectAt(0, 0, 300, 300), image()}}},
                                  buttonObject("Card", rectAt(200, 0, 100, 100)),
                                  buttonObject("Far", rectAt(700, 0, 100, 100))}}}}}},
                            {{"name", "Log"}, {"components", {callLog("Log")}}}})});
    }
    cr::ScrollRect& view() { return get<cr::ScrollRect>("/UI/View"); }
    cr::Vec2 contentAt() { return get<cr::RectTransform>("/UI/View/Content").anchoredPosition; }

    // Presses on the panel and drags right 10 units per frame (600 units/s) for `count` frames, with
    // the pointer wandering vertically as a real finger does.
    void dragRight(int count) {
        // The pointer is left down so that callers can check the drag before lifting it. It ends
        // at x = -100 + 10 × count, which is why callers that drag 30 steps lift at 200.
        down(at(-100, 0));
        for (int i = 1; i <= count; ++i) {
            move(at(-100 + 10.0f * i, (i % 3) * 20.0f));
            frames(1);
        }
    }
};

TEST_F(UiScrollTest, DraggingMovesTheContentAndMeasuresItsVelocity) {
    down(at(-100, 0));
    move(at(-95, 0));  // within the drag threshold: still a press
    EXPECT_EQ(contentAt(), (cr::Vec2{0, 0}));
    EXPECT_TRUE(takeCalls().empty());
    up(at(-95, 0));

    // The content moves the full 30 × 10 = 300 units: the distance covered before the drag
    // threshold was passed is not lost.
    dragRight(30);
    EXPECT_EQ(contentAt(), (cr::Vec2{300, 0})) << "horizontal only";
    EXPECT_NEAR(view().velocity().x, 600, 5);
    EXPECT_EQ(view().velocity().y, 0);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Log:scrolling:true"}));

    // An uneven finger (20 units, then none, in turn) still reads as about 600 units/s.
    for (int i = 1; i <= 40; ++i) {
        // Odd frames jump 20 units and even ones none, so the speed within a single frame
        // alternates between 1200 and 0. Staying within 100 of 600 on every frame is only possible
        // if the velocity is smoothed over several frames.
        if (i % 2) move(at(200 + 10.0f * (i + 1), 0));
        frames(1);
        EXPECT_NEAR(view().velocity().x, 600, 100) << "frame " << i;
    }
    frames(30);  // held still: the measured velocity falls away
    EXPECT_LT(std::fabs(view().velocity().x), 5);
    // The last move of the loop above, at i = 39, also went to x = 600, so this lift adds no
    // movement and only ends the drag.
    up(at(600, 0));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Log:scrolling:false"}));
}

TEST_F(UiScrollTest, AfterReleaseTheContentGlidesAndSlowsByTheDecelerationRate) {
    dragRight(30);
    up(at(200, 0));
    // Both are read before any frame runs after the release, so the glide is measured from its
    // very start.
    const float v0 = view().velocity().x;
    const float x0 = contentAt().x;
    rt().time().timeScale = 0;  // paused game: the scroll view runs on unscaled time
    frames(60);
    EXPECT_NEAR(view().velocity().x, v0 * 0.135f, v0 * 0.002f) << "0.135 of the velocity is left after a second";
    const float glided = contentAt().x - x0;
    EXPECT_GT(glided, 0.40f * v0);  // ∫ v0·0.135^t dt over a second is 0.432·v0
    EXPECT_LT(glided, 0.45f * v0);

    // Starting near 600 units/s, the speed falls below 1 after about 3.2 seconds, or some 192
    // frames at 60 a second, so 600 frames are well past the stop.
    frames(600);
    EXPECT_EQ(view().velocity().x, 0) << "stopped once below 1 unit/s";
    const float rest = contentAt().x;
    frames(10);
    EXPECT_EQ(contentAt().x, rest);
}

TEST_F(UiScrollTest, WithInertiaOffTheContentStopsAtOnce) {
    dragRight(30);
    view().setInertia(false);
    // Inertia decides only what happens after the release. Measuring goes on without it, so
    // switching it back on needs no special start.
    EXPECT_GT(view().velocity().x, 500) << "measured during the drag all the same";
    up(at(200, 0));
    frames(1);
    EXPECT_EQ(view().velocity().x, 0);
    EXPECT_EQ(contentAt().x, 300);

    view().setInertia(true);
    dragRight(30);
    up(at(200, 0));
    frames(5);
    // Five frames of slowing leave about 0.846 of the 600, or some 508 units/s, so the content is
    // clearly still gliding when inertia is switched off.
    EXPECT_GT(view().velocity().x, 300);
    const float x = contentAt().x;
    view().setInertia(false);  // mid-glide
    frames(1);
    EXPECT_EQ(contentAt().x, x);
    EXPECT_EQ(view().velocity().x, 0);
}

TEST_F(UiScrollTest, ATouchStopsAGlideAndAGlideCanStartFromCode) {
    view().setVelocity({1000, 50});
    EXPECT_EQ(view().velocity(), (cr::Vec2{1000, 0})) << "only the axis that scrolls";
    // Half a second from 1000 units/s covers about 316 units at the default slowing, far above the
    // 100 asked for.
    frames(30);
    EXPECT_GT(contentAt().x, 100);
    // The press alone must stop the glide: the velocity is checked before any frame or movement
    // follows.
    down(at(-300, 0));
    EXPECT_EQ(view().velocity().x, 0);
    const float x = contentAt().x;
    frames(3);
    EXPECT_EQ(contentAt().x, x);
    up(at(-300, 0));
    EXPECT_TRUE(takeCalls().empty()) << "a tap is no drag";
}

// The button holds the press while the pointer stays within the drag threshold. Once the threshold
// is passed, the scroll view takes the pointer over and the button is released without a click, so
// scrolling by a card does not activate it.
TEST_F(UiScrollTest, ADragThatStartsOnAButtonInsideBelongsToTheScrollView) {
    down(at(200, 0));
    move(at(204, 0));
    EXPECT_TRUE(get<cr::Button>("/UI/View/Content/Card").isPressed());
    move(at(230, 0));
    EXPECT_FALSE(get<cr::Button>("/UI/View/Content/Card").isPressed());
    // Counted from the press at 200, not from the point where the threshold was passed.
    EXPECT_EQ(contentAt().x, 30);
    up(at(230, 0));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Card:press", "Card:release", "Log:scrolling:true",
                                                     "Log:scrolling:false"}));
}

// Deactivating the view must send the end of the drag itself, because the pointer is still down.
// The later lift must not send a second one, so the log holds exactly one begin and one end.
TEST_F(UiScrollTest, HidingTheViewMidDragEndsTheDrag) {
    dragRight(5);
    object("/UI/View").setActive(false);
    EXPECT_FALSE(view().isDragging());
    EXPECT_EQ(view().velocity().x, 0);
    up(at(0, 0));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Log:scrolling:true", "Log:scrolling:false"}));
}

TEST_F(UiScrollTest, TheViewportClipsItsContentForPaintAndPointer) {
    // Inside the viewport but between the two cards, so the view itself is hit.
    EXPECT_EQ(controlAt(at(350, 0)), "View");
    EXPECT_EQ(controlAt(at(700, 0)), "") << "the far card lies outside the viewport";
    view().setVelocity({0, 0});
    // Moving the content by -500 brings the far card from 700 to 200, inside the viewport.
    get<cr::RectTransform>("/UI/View/Content").setAnchoredPosition({-500, 0});
    EXPECT_EQ(controlAt(at(200, 0)), "Far") << "scrolled into view";

    RecordingPainter painter;
    ui().paint(painter);
    // Positions in the list of paint calls, with -1 for not found. If the far card is never
    // painted, far stays -1 and the comparison with push fails.
    int push = -1, pop = -1, far = -1;
    for (int i = 0; i < static_cast<int>(painter.calls.size()); ++i) {
        const auto& c = painter.calls[i];
        if (c.kind == "push") {
            push = i;
            // The clip is the viewport in canvas units: its left edge is 960 - 400 = 560.
            EXPECT_EQ(c.rect.x, 560);
            EXPECT_EQ(c.rect.w, 800);
            EXPECT_EQ(c.rect.h, 300);
        }
        if (c.kind == "pop") pop = i;
        if (c.kind == "fill" && c.rect.x == 1110) far = i;  // 960 + 700 - 500 - 50
    }
    EXPECT_LT(push, far);
    EXPECT_LT(far, pop);
    // The clip is lifted after everything inside the view, and nothing else in this scene is
    // painted later, so the pop must be the last call.
    EXPECT_EQ(pop, static_cast<int>(painter.calls.size()) - 1);
}

}  // namespace
}  // namespace crtest
