// How an attempt ends, on the tests' own grounds (tests/data/scenes/attempt_*.json) with real physics: on
// its roof, against a wall, up a slow climb, with dry tanks at rest or coasting over the finish, and the
// camera keeping a car that rolls back in view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "level/attempt_watch.h"
#include "platform/ui/graphics.h"
#include "platform/ui/slider.h"
#include "support/level_fixture.h"
#include "vehicle/camera.h"

namespace crtest {
namespace {

using game::EndReason;
using game::Save;

constexpr int kFps = 60;

class AttemptEndTest : public LevelFixture {
protected:
    // `ground` under the name level_1_1 (base reward 200, raises level 1), with a record of `fuel`.
    void drive(const std::string& ground, float fuel = 100, float armour = 5, float motor = 1000) {
        Save s;
        s.car_0_0 = motor;
        s.car_0_5 = fuel;
        s.car_0_7 = armour;
        loadLevelAs("level_1_1", ground, s);
        frames(1);
    }
    float bar() { return object("/Screen/PathX")->getComponent<cr::Slider>()->getValue(); }
    bool ended() { return level().ended(); }
    int untilEnded(int limit) { return framesUntil([&] { return ended(); }, limit); }
    bool settled() { return object("/Screen/EndMenu")->activeSelf(); }
};

TEST_F(AttemptEndTest, ACarOnItsRoofEndsAsStuckAfterThreeSecondsAndIsPaidByProgress) {
    drive("attempt_flat");
    pm().moveOxRight();
    ASSERT_LT(framesUntil([&] { return car().position().x > 25; }, 10 * kFps), 10 * kFps);
    pm().stopOxRight();
    frames(30);
    placeCar(car().position().x, 1.1f, 180);
    const int waited = untilEnded(10 * kFps);
    EXPECT_NEAR(waited, 3 * kFps, 10) << "three seconds on its roof";
    EXPECT_EQ(level().endReason(), EndReason::Stuck);
    EXPECT_GT(pm().Fuel, 0) << "ended with fuel left";
    const float progress = bar();
    ASSERT_GT(progress, 0.05f);
    ASSERT_LT(framesUntil([&] { return settled(); }, 5 * kFps), 5 * kFps);
    const Save record = stored();
    EXPECT_EQ(record.money, 50 + game::earnedMoney(bar(), 200)) << "paid by progress like any failure";
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.ads, 1) << "counted as a failed attempt";
}

TEST_F(AttemptEndTest, ATiltPastAHundredDegreesThatRightsItselfGoesOn) {
    drive("attempt_flat", 100, 20);  // armour enough for the roof's knocks
    frames(30);
    for (float tilt : {101.0f, -120.0f, 250.0f}) {
        SCOPED_TRACE(tilt);
        placeCar(car().position().x, 1.1f, tilt);
        frames(2 * kFps);  // on its roof for two seconds (it may tip over and keep lying there)
        placeCar(car().position().x, 1.1f, 0);
        frames(kFps);
        EXPECT_FALSE(ended()) << "the clock starts again once the car is back on its wheels; ended as "
                              << static_cast<int>(level().endReason());
    }
}

TEST_F(AttemptEndTest, ACarAgainstAWallEndsAsStuckOnceItGainsNoGroundForEightSeconds) {
    drive("attempt_flat");
    pm().moveOxRight();
    float lastGain = 0;
    float furthest = car().position().x;
    int frame = 0;
    const int waited = framesUntil(
        [&] {
            ++frame;
            if (car().position().x > furthest + 0.25f) {
                furthest = car().position().x;
                lastGain = static_cast<float>(frame) / kFps;
            }
            return ended();
        },
        40 * kFps);
    ASSERT_LT(waited, 40 * kFps);
    EXPECT_EQ(level().endReason(), EndReason::Stuck);
    EXPECT_NEAR(car().position().x, 40 - 0.5f - 1.1f, 0.6f) << "it stopped at the wall";
    EXPECT_NEAR(static_cast<float>(waited) / kFps - lastGain, 8, 0.3f);
    EXPECT_GT(pm().Fuel, 0);
    EXPECT_FALSE(pm().car_broken);
}

// A weak motor (a wheel limit of 120 degrees per second, off the garage's ladder) creeps up the climb at
// walking pace; it keeps gaining ground, so nothing cuts it off.
TEST_F(AttemptEndTest, ASlowClimbIsNotCutOff) {
    drive("attempt_climb", 100, 5, 120);
    pm().moveOxRight();
    float slowest = 1e9f;
    const int frames = framesUntil(
        [&] {
            if (car().position().x > 30 && car().position().x < 65)
                slowest = std::min(slowest, body().velocity().length());
            return ended() || car().position().x > 75;
        },
        120 * kFps);
    EXPECT_FALSE(ended()) << "cut off at x = " << car().position().x << " with reason "
                          << static_cast<int>(level().endReason());
    EXPECT_GT(car().position().x, 75) << "reached the top";
    EXPECT_LT(slowest, 1.0f) << "the climb is a slow one (in m/s)";
    EXPECT_GT(frames, 40 * kFps) << "the climb is a slow one";
}

TEST_F(AttemptEndTest, DryTanksEndTheAttemptOnlyOnceTheCarIsAtRest) {
    drive("attempt_flat", 3);
    pm().moveOxRight();
    ASSERT_LT(framesUntil([&] { return pm().Fuel <= 0; }, 30 * kFps), 30 * kFps);
    const float dryAt = car().position().x;
    const float dryspeed = body().velocity().length();
    ASSERT_GT(dryspeed, 1) << "still moving when the tank ran dry";
    EXPECT_FALSE(ended()) << "not at the moment the tanks empty";
    pm().stopOxRight();
    const int waited = untilEnded(20 * kFps);
    ASSERT_LT(waited, 20 * kFps);
    EXPECT_EQ(level().endReason(), EndReason::OutOfFuel);
    EXPECT_LT(body().velocity().length(), 0.3f) << "at rest";
    EXPECT_GT(car().position().x, dryAt + 0.5f) << "it rolled on after the tank ran dry";
    ASSERT_LT(framesUntil([&] { return settled(); }, 5 * kFps), 5 * kFps);
    EXPECT_EQ(stored().level, 1);
}

// Driven on with the pedal still held: the dry car comes to rest (or stops gaining ground) all the same.
TEST_F(AttemptEndTest, DryTanksWithThePedalHeldStillEnd) {
    drive("attempt_flat", 3);
    pm().moveOxRight();
    ASSERT_LT(framesUntil([&] { return pm().Fuel <= 0; }, 30 * kFps), 30 * kFps);
    const int waited = untilEnded(30 * kFps);
    ASSERT_LT(waited, 30 * kFps) << "a dry car still at " << body().velocity().length() << " m/s";
    EXPECT_EQ(level().endReason(), EndReason::OutOfFuel);
}

TEST_F(AttemptEndTest, ADryCarThatCoastsOverTheFinishHasFinished) {
    drive("attempt_coast", 1.5f);
    pm().moveOxRight();
    ASSERT_LT(framesUntil([&] { return pm().Fuel <= 0; }, 30 * kFps), 30 * kFps);
    const float dryAt = car().position().x;
    EXPECT_LT(dryAt, 60) << "dry well before the finish at x = 100";
    ASSERT_LT(untilEnded(40 * kFps), 40 * kFps);
    EXPECT_EQ(level().endReason(), EndReason::Finish);
    ASSERT_LT(framesUntil([&] { return settled(); }, 5 * kFps), 5 * kFps);
    EXPECT_EQ(object("/Screen/EndMenu/Title")->getComponentInChildren<cr::Text>()->text, "Уровень пройден!");
    const Save record = stored();
    EXPECT_EQ(record.level, 2) << "the finished level unlocks the next";
    EXPECT_EQ(record.money, 50 + 200);
}

TEST_F(AttemptEndTest, AWreckedCarEndsAtOnceEvenWithFuelLeft) {
    drive("attempt_flat");
    frames(30);
    pm().Armor = 0;
    frames(2);  // the car notes its wreck in its frame, the level run in the next at the latest
    EXPECT_TRUE(ended());
    EXPECT_EQ(level().endReason(), EndReason::Wrecked);
}

// The camera keeps to the furthest point while the car stays in view, then comes back with it.
TEST_F(AttemptEndTest, TheCameraKeepsACarRollingBackDownAHillInView) {
    drive("attempt_climb");
    auto& camera = *object("/Main Camera")->getComponent<game::Camera>();
    ASSERT_GT(camera.viewHalfWidth(), 10);
    pm().moveOxRight();
    ASSERT_LT(framesUntil([&] { return car().position().x > 60; }, 30 * kFps), 30 * kFps);
    pm().stopOxRight();  // free wheels: it rolls back down the climb
    float peak = object("/Main Camera")->position().x;  // the furthest the camera has been
    float lowestX = car().position().x;
    bool heldWhileInView = true;
    for (int f = 0; f < 20 * kFps && !ended(); ++f) {
        frames(1);
        const float carX = car().position().x, camX = object("/Main Camera")->position().x;
        lowestX = std::min(lowestX, carX);
        ASSERT_GE(carX - 1.3f, camX - camera.viewHalfWidth()) << "the car left the view at frame " << f;
        if (camX > peak) {
            peak = camX;  // still coasting on
        } else if (carX + camera.viewHalfWidth() - camera.keepInView > peak + 0.05f && camX != peak) {
            heldWhileInView = false;
        }
    }
    EXPECT_LT(lowestX, 40) << "it rolled back a long way";
    EXPECT_TRUE(heldWhileInView) << "the camera stayed at the furthest point while the car was in view";
}

TEST(AttemptWatch, TheEndRulesInTheirOrder) {
    game::AttemptWatch watch;
    watch.start(0);
    game::CarReading car;
    car.broken = true;
    car.finished = true;
    EXPECT_EQ(watch.step(0.1f, car), EndReason::Wrecked) << "a wreck wins over a finish in the same frame";
    car.broken = false;
    car.dry = true;
    EXPECT_EQ(watch.step(0.1f, car), EndReason::Finish) << "a finish before the dry car rests is a finish";
    game::AttemptWatch steep;
    steep.start(0);
    game::CarReading leaning;
    leaning.rotation = -99;  // steep, not over
    for (int i = 0; i < 600; ++i) EXPECT_EQ(steep.step(1.0f / 60, leaning), EndReason::None);
    leaning.rotation = 101;
    EXPECT_EQ(steep.step(2.9f, leaning), EndReason::None);
    EXPECT_EQ(steep.step(0.1f, leaning), EndReason::Stuck);
    EXPECT_FLOAT_EQ(game::foldedTilt(350), -10);
    EXPECT_FLOAT_EQ(game::foldedTilt(-190), 170);
    EXPECT_FLOAT_EQ(game::foldedTilt(720 + 101), 101);
}

// Near a whole turn either way, and past it, the tilt folds into [-180, 180]; what is not a number stays so.
TEST(AttemptWatch, TiltsFoldIntoHalfATurnEitherWayAtTheTurnsEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float below = std::nextafter(360.0f, 0.0f);  // the last angle short of a whole turn
    const struct {
        float rotation, folded;
    } cases[] = {{0, 0},          {180, 180},         {-180, -180},       {180.5f, -179.5f},  {-180.5f, 179.5f},
                 {below, below - 360}, {-below, 360 - below}, {360, 0},   {-360, 0},          {360.5f, 0.5f},
                 {-360.5f, -0.5f}, {719.5f, -0.5f},   {-719.5f, 0.5f},    {3600 + 90, 90},   {-3600 - 270, 90}};
    for (const auto& c : cases) EXPECT_EQ(game::foldedTilt(c.rotation), c.folded) << c.rotation;
    EXPECT_TRUE(std::isnan(game::foldedTilt(nan)));
    EXPECT_TRUE(std::isnan(game::foldedTilt(inf)));
    EXPECT_TRUE(std::isnan(game::foldedTilt(-inf)));
}

TEST(AttemptWatch, NothingAdvancesWhilePausedAndTheIdleStartIsLeftAlone) {
    game::AttemptWatch watch;
    watch.start(5);
    game::CarReading car;
    car.x = 5;
    for (int i = 0; i < 600; ++i) EXPECT_EQ(watch.step(1.0f / 60, car), EndReason::None) << "idle at the start";
    car.x = 6;
    EXPECT_EQ(watch.step(1.0f / 60, car), EndReason::None);
    car.rotation = 180;
    for (int i = 0; i < 10000; ++i) EXPECT_EQ(watch.step(0, car), EndReason::None) << "paused";
    EXPECT_EQ(watch.step(3, car), EndReason::Stuck);
}

}  // namespace
}  // namespace crtest
