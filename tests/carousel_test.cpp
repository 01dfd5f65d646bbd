// The garage's car carousel on the real Garage scene: the row of panels laid out left to right, the start
// on the level group's panel, the snap onto the nearest panel when the row is at rest (never while it is
// dragged, and not before the first two seconds are over), and the scroll view's inertia switching.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_system.h"
#include "support/level_fixture.h"
#include "ui/scroll_car.h"

namespace crtest {
namespace {

constexpr const char* kRow = "/Screen/Showroom/Row";
const char* const kPanels[] = {"RetroPanel", "PickupPanel", "RoverPanel", "CompletePanel"};
constexpr float kPitch = 960;  // panel width 820 + gap 140 in the scene

game::Save atLevel(int level) {
    game::Save record;
    record.level = level;
    return record;
}

class CarouselTest : public LevelFixture {
protected:
    void open(int level) { loadLevel("Garage", atLevel(level)); }

    cr::RectTransform& row() { return *object(kRow)->getComponent<cr::RectTransform>(); }
    cr::ScrollRect& scroll() { return *object("/Screen/Showroom")->getComponent<cr::ScrollRect>(); }
    game::ScrollCar& carousel() { return *object(kRow)->getComponent<game::ScrollCar>(); }
    cr::RectTransform& panel(int i) {
        return *object(std::string(kRow) + "/" + kPanels[i])->getComponent<cr::RectTransform>();
    }
    float rowX() { return row().anchoredPosition.x; }
    // The carousel's own state, as the registry shows it.
    cr::Json state(const char* name) { return carousel().typeInfo()->field(name)->get(carousel()); }
    int selected() { return state("selectedPanID").get<int>(); }
    bool dragging() { return state("isScrolling").get<bool>(); }

    // A swipe with the real pointer over the showroom: pressed at x = 1500, moved by `by` in `steps`
    // frames, then (when `slow`) held still until the measured speed has died away, and let go.
    void swipe(float by, int steps, bool slow) {
        auto* ui = cr::uiSystemOf(scene());
        const float y = 460;  // inside the showroom, above the upgrade buttons
        ui->pointer(0, cr::PointerPhase::Down, {1500, y});
        for (int i = 1; i <= steps; ++i) {
            ui->pointer(0, cr::PointerPhase::Move, {1500 + by * i / steps, y});
            frames(1);
            EXPECT_TRUE(dragging()) << "the scroll view's begin-drag reaches Scrolling(true)";
        }
        if (slow) frames(40);
        ui->pointer(0, cr::PointerPhase::Up, {1500 + by, y});
    }
};

TEST_F(CarouselTest, TheRowStartsOnThePanelOfTheLevelGroup) {
    const struct {
        int level, panel;
    } cases[] = {{1, 0}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {9, 2}, {10, 3}, {12, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        open(c.level);
        frames(110);  // the start-up snap eases there well inside the first two seconds
        EXPECT_EQ(selected(), c.panel);
        EXPECT_NEAR(rowX(), -panel(c.panel).anchoredPosition.x, 1.0f);
        EXPECT_NEAR(rowX(), -c.panel * kPitch, 1.0f);
        runtime.reset();
    }
}

TEST_F(CarouselTest, PanelsAreLaidOutByTheirOwnWidthPlusTheGapWhereverTheSceneHadThem) {
    // The pickup's panel narrowed to 300 and put elsewhere: it follows the retro's at 0 + 300 + 140, and
    // the next panel follows it by its own width (820), not by the pickup's.
    loadLevelAs("GarageNarrow", "Garage", atLevel(1), [](std::string text) {
        const std::string from = "\"anchoredPosition\": [960, 0],\n                      \"sizeDelta\": [820, 560]";
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << "the pickup panel's placement in the scene";
        if (at != std::string::npos)
            text.replace(at, from.size(), "\"anchoredPosition\": [5, 37],\n \"sizeDelta\": [300, 560]");
        return text;
    });
    EXPECT_FLOAT_EQ(panel(0).localPosition().x, 0);
    EXPECT_FLOAT_EQ(panel(1).localPosition().x, 440);
    EXPECT_FLOAT_EQ(panel(1).localPosition().y, 37) << "a panel keeps its own height in the row";
    EXPECT_FLOAT_EQ(panel(2).localPosition().x, 440 + 820 + 140);
    EXPECT_FLOAT_EQ(panel(3).localPosition().x, 440 + 2 * (820 + 140));
}

TEST_F(CarouselTest, DuringTheFirstTwoSecondsASwipeReturnsToTheLevelsPanel) {
    open(1);
    frames(5);
    swipe(-1200, 10, true);  // drag the row past the pickup's panel
    EXPECT_FALSE(dragging()) << "the scroll view's end-drag reaches Scrolling(false)";
    EXPECT_FALSE(state("StartId").get<bool>()) << "still inside the first two seconds";
    EXPECT_LT(rowX(), -1000) << "nothing snapped while the row was held";
    frames(60);
    ASSERT_FALSE(state("StartId").get<bool>());
    EXPECT_EQ(selected(), 0);
    EXPECT_NEAR(rowX(), 0, 10.0f) << "the row eased back to the retro car, not on to the nearer pickup";
}

TEST_F(CarouselTest, AfterTwoSecondsTheRowSettlesOnTheNearestPanel) {
    open(1);
    frames(125);
    ASSERT_TRUE(state("StartId").get<bool>());
    swipe(-1200, 10, true);  // 1200 left: the pickup's panel (960) is nearer than the third (1920)
    frames(90);
    EXPECT_EQ(selected(), 1);
    EXPECT_NEAR(rowX(), -kPitch, 1.0f);

    swipe(-1600, 10, true);  // to 2560: the fourth panel (2880) is nearer than the third (1920)
    frames(90);
    EXPECT_EQ(selected(), 3);
    EXPECT_NEAR(rowX(), -3 * kPitch, 1.0f);
}

TEST_F(CarouselTest, AFastSwipeGlidesOnWithInertiaAndThenSnapsOntoAPanel) {
    open(1);
    frames(125);
    swipe(-900, 6, false);  // let go while the row still moves fast
    EXPECT_GT(std::fabs(scroll().velocity().x), 400) << "released fast";
    const float released = rowX();
    frames(2);
    EXPECT_TRUE(scroll().getInertia());
    EXPECT_LT(rowX(), released - 10) << "the row glides on after the release";
    frames(240);
    EXPECT_FALSE(scroll().getInertia()) << "slowed below 400, the glide is switched off";
    EXPECT_NEAR(rowX(), -panel(selected()).anchoredPosition.x, 1.0f) << "and the row rests on a panel";
    EXPECT_GE(selected(), 1);
}

TEST_F(CarouselTest, OnATieTheLowerPanelWins) {
    open(1);
    frames(125);
    for (const int lower : {0, 1, 2}) {
        row().anchoredPosition.x = -(lower + 0.5f) * kPitch;
        carousel().onFixedStep();
        EXPECT_EQ(selected(), lower) << "halfway between panels " << lower << " and " << lower + 1;
    }
}

TEST_F(CarouselTest, TheSnapMovesTheRowToHeightZero) {
    open(1);
    frames(125);
    row().anchoredPosition = {-300, 25};
    carousel().onFixedStep();
    EXPECT_FLOAT_EQ(row().anchoredPosition.y, 0);
    EXPECT_GT(rowX(), -300) << "and eases it towards the retro's panel";
}

// One fixed step with the row between the first two panels (or beyond an end), at a given speed.
struct StepCase {
    const char* name;
    float x, speed;
    bool held;
    bool inertiaAfter, snapped;
};
const StepCase kStepCases[] = {
    {"released below 400: glide off, snap", -500, 399, false, false, true},
    {"released at exactly 400: inertia left alone, snap", -500, 400, false, true, true},
    {"released at 401: inertia left alone, no snap", -500, 401, false, true, false},
    {"held slowly: inertia on, no snap", -500, 100, true, true, false},
    {"beyond the first panel, fast: glide off at once, no snap", 60, 1000, false, false, false},
    {"beyond the last panel, fast: glide off at once, no snap", -3000, -1000, false, false, false},
    {"beyond an end but held: inertia stays on", 60, 1000, true, true, false},
};

TEST_F(CarouselTest, EachFixedStepSwitchesInertiaAndSnapsByTheSpeed) {
    open(1);
    frames(125);
    for (const auto& c : kStepCases) {
        SCOPED_TRACE(c.name);
        carousel().Scrolling(c.held);
        scroll().setInertia(true);
        row().anchoredPosition.x = c.x;
        scroll().setVelocity({c.speed, 0});
        carousel().onFixedStep();
        EXPECT_EQ(scroll().getInertia(), c.inertiaAfter);
        EXPECT_EQ(rowX() != c.x, c.snapped) << "row at " << rowX();
    }
    carousel().Scrolling(false);
}

TEST(CarouselEase, TheSmoothStepCoversAFixedShareAndNeverOvershoots) {
    EXPECT_FLOAT_EQ(game::smoothStepEase(0, 100, 0.5f), 50);
    EXPECT_FLOAT_EQ(game::smoothStepEase(0, 100, 0.2f), 10.4f);  // 3·0.04 − 2·0.008
    EXPECT_FLOAT_EQ(game::smoothStepEase(-40, 100, 2.0f), 100) << "t clamped to 1";
    EXPECT_FLOAT_EQ(game::smoothStepEase(-40, 100, -1.0f), -40) << "t clamped to 0";
}

}  // namespace
}  // namespace crtest
