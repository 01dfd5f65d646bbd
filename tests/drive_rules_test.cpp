// The small rules of the drive that are plain arithmetic: needle angles, turbo animation bands, bullet
// label, payout rounding and the level raise table.
#include <gtest/gtest.h>

#include "level/level_ui.h"
#include "vehicle/dashboard.h"
#include "vehicle/player_move.h"

namespace game {
namespace {

// The angle is 109 − 2.5 × speed, so 40 gives 9 and 1 gives 106.5. Both ends of the scale are
// excluded: at 0 and at 87.2 the function returns false and the needle stays where it was.
TEST(DashboardNeedles, SpeedNeedleMovesOnlyInsideItsOpenScale) {
    struct Case {
        float speed;
        bool moves;
        float angle;
    };
    for (const Case& c : {Case{0, false, 0}, Case{40, true, 9}, Case{1, true, 106.5f}, Case{87.2f, false, 0},
                          Case{100, false, 0}, Case{-1, false, 0}}) {
        float angle = 12345;
        EXPECT_EQ(speedNeedleAngle(c.speed, angle), c.moves) << c.speed;
        if (c.moves) {
            EXPECT_NEAR(angle, c.angle, 1e-4) << c.speed;
        }
    }
}

TEST(DashboardNeedles, FuelNeedlesAreLinearAndUnclamped) {
    EXPECT_NEAR(fuelNeedleAngle(10), 58.4f, 1e-4);
    EXPECT_NEAR(fuelNeedleAngle(50), 0, 1e-4);
    EXPECT_NEAR(fuelNeedleAngle(100), -73, 1e-4);
    EXPECT_NEAR(fuelNeedleAngle(0), 73, 1e-4);
    // A physics step can burn more than is left, as from 0.01 down to −0.005, so the needle may
    // pass its empty mark at 73 slightly.
    EXPECT_GT(fuelNeedleAngle(-0.005f), 73);
}

// 80 × 1.25 is exactly 100, which is not above 100, so it plays at 0.8, while 81 gives 101.25 and
// plays at 1.
TEST(TurboAnimation, PlaybackSpeedFollowsTheFirstMatchingBand) {
    struct Case {
        float currentSpeed;
        bool changes;
        float speed;
    };
    // a = CurrentSpeed × 1.25; bands are strict "greater than".
    for (const Case& c : {Case{80, true, 0.8f}, Case{81, true, 1}, Case{64, true, 0.6f}, Case{48.1f, true, 0.6f},
                          Case{48, true, 0.4f}, Case{16.01f, true, 0.3f}, Case{16, true, 0.2f}, Case{0.01f, true, 0.2f},
                          Case{0, false, 0}, Case{-5, false, 0}}) {
        float speed = -1;
        EXPECT_EQ(turboPlaybackSpeed(c.currentSpeed, speed), c.changes) << c.currentSpeed;
        if (c.changes) {
            EXPECT_FLOAT_EQ(speed, c.speed) << c.currentSpeed;
        }
    }
}

TEST(BulletLabel, WholeCountsHaveNoFraction) {
    EXPECT_EQ(bulletLabel(15, "Пули: {bullets}"), "Пули: 15");
    EXPECT_EQ(bulletLabel(0, "Пули: {bullets}"), "Пули: 0");
    // A negative count is printed as it is, not raised to 0.
    EXPECT_EQ(bulletLabel(-1, "Пули: {bullets}"), "Пули: -1");
    EXPECT_EQ(bulletLabel(2.5f, "Пули: {bullets}"), "Пули: 2.5");
}

TEST(Settlement, EarningsRoundHalvesToEven) {
    EXPECT_EQ(earnedMoney(0.75f, 350), 262);  // 262.5
    EXPECT_EQ(earnedMoney(1, 3500), 3500);
    EXPECT_EQ(earnedMoney(0.5f, 5), 2);   // 2.5
    // Multiplying in double would give just under 3.5 and round to 3, so this case pins the
    // single-precision product.
    EXPECT_EQ(earnedMoney(0.7f, 5), 4);   // 0.7f × 5 is 3.5 in single precision: to even, 4
    EXPECT_EQ(earnedMoney(0.3f, 200), 60);
    EXPECT_EQ(earnedMoney(1, 0), 0);
    EXPECT_EQ(earnedMoney(0, 200), 0);
}


}  // namespace
}  // namespace game
