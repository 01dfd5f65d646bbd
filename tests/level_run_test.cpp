// The level run and its settlement on real level scenes: progress, the end watch, the 3-second wait,
// pause, payment, the level raise, the interstitial pacing and leaving the level.
#include <gtest/gtest.h>

#include "state/level_table.h"

#include "support/level_fixture.h"
#include "platform/ui/graphics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/slider.h"

namespace crtest {
namespace {

using game::Save;

// Plays real level scenes frame by frame and checks how an attempt ends and what it then settles.
// A test typically loads a scene, forces a situation by writing the fuel, the progress bar or the
// finish flag, runs frames until the end panel shows, and reads the labels and the stored save.
// Ending and settling are separate moments: ended() turns true first, and payment, level raise and
// failure count follow after a wait. Expected sums are written as 50 plus the earnings, because
// the default save starts with 50.
class LevelRunTest : public LevelFixture {
protected:
    float bar() { return object("/Screen/PathX")->getComponent<cr::Slider>()->getValue(); }
    // Writing the slider sets the progress that the settlement pays for, so a test can choose a
    // payment without driving there.
    void setBar(float v) { object("/Screen/PathX")->getComponent<cr::Slider>()->setValue(v); }
    std::string label(const std::string& path) { return object(path)->getComponentInChildren<cr::Text>()->text; }
    // Empties both tanks, because turbo fuel alone keeps the attempt alive. Nothing ends inside
    // this call: the level notices in later frames, once the car has been at rest for a second.
    void failNow() {
        pm().Fuel = 0;
        pm().TurboFuel = 0;
    }
    // Frames until the settlement has run (the end panel shows), at most `limit`.
    int untilSettled(int limit = 400) { return framesUntil([&] { return object("/Screen/EndMenu")->activeSelf(); }, limit); }
};

TEST_F(LevelRunTest, ProgressOnlyGrowsAndIsFullEightUnitsBeforeTheFinish) {
    loadLevel("level_1_1");
    const float finishX = scene().findWithTag("End of level")->position().x;
    EXPECT_EQ(level().baseReward(), 200);
    EXPECT_FLOAT_EQ(level().fullBarX(), finishX - 8);
    // Half-way between the start and the point where the bar is full: a start at 10 and a full bar
    // at 110 would put the car at 60. The tolerance below leaves room for what the car moves in
    // one frame.
    placeCar(level().startX() + 0.5f * (level().fullBarX() - level().startX()), 3);
    frames(1);
    EXPECT_NEAR(bar(), 0.5f, 0.02f);
    placeCar(level().startX() - 3, 3);  // back behind the start
    frames(1);
    EXPECT_NEAR(bar(), 0.5f, 0.02f) << "the bar never falls";
    // Five units before the finish is already past the full-bar point, which lies eight units
    // before it, so the bar must stop at exactly 1.
    placeCar(finishX - 5, 3);
    frames(1);
    EXPECT_EQ(bar(), 1);
    EXPECT_FALSE(level().ended()) << "full progress alone does not end the level";
}

// Dry tanks end the attempt once the car has come to rest (a second below 0.3 m/s), not at once.
TEST_F(LevelRunTest, AnEmptyTankEndsTheAttemptOnlyWhenTheTurboTankIsEmptyTooAndTheCarIsAtRest) {
    loadLevel("level_1_1");
    frames(60);  // settle on the ground
    pm().Fuel = 0;
    pm().TurboFuel = 30;
    // Two seconds are longer than the one second of rest that ends a dry attempt, so it is the
    // turbo fuel that keeps this one going.
    frames(120);
    EXPECT_FALSE(level().ended());
    // A little below zero, as a tank may end up after its last use: empty has to mean zero or
    // less, not exactly zero.
    pm().TurboFuel = -0.05f;
    frames(30);
    EXPECT_FALSE(level().ended()) << "at rest for less than a second";
    // Together with the 30 frames above, the end must come after about one second without fuel.
    // The standing time before the turbo tank ran dry does not count towards it.
    EXPECT_LT(framesUntil([&] { return level().ended(); }, 60), 60);
    EXPECT_EQ(level().endReason(), game::EndReason::OutOfFuel);
}

TEST_F(LevelRunTest, AFailureInTheSameFrameAsTheFinishEndsAsAFailureAndOnlyOnce) {
    loadLevel("level_1_1");
    // Both flags are set before any frame runs, so the level meets the failure and the finish in
    // the same frame and has to choose.
    pm().car_broken = true;
    level().EndLevel = true;
    ASSERT_LT(untilSettled(), 400);
    EXPECT_EQ(label("/Screen/EndMenu/Title"), "Кажется что-то с машиной...");
    EXPECT_EQ(label("/Screen/EndMenu/Button/Label"), "Гараж");
    const auto record = stored();
    EXPECT_EQ(record.level, 1) << "a failure raises nothing";
    EXPECT_EQ(record.ads, 1);
    // 400 frames are longer than another full wait, so a second settlement would have raised the
    // count to 2 by now.
    frames(400);
    EXPECT_EQ(stored().ads, 1) << "no second settlement";
}

TEST_F(LevelRunTest, TheSettlementWaitsThreeSecondsOfGameTimeAndStandsStillWhilePaused) {
    loadLevel("level_1_1");
    // Half the bar on a base reward of 200 gives the 100 expected at the end.
    setBar(0.5f);
    pm().car_broken = true;  // ends at once
    frames(1);
    ASSERT_TRUE(level().ended());
    EXPECT_EQ(level().endReason(), game::EndReason::Wrecked);
    level().Pause();
    // Ten seconds of frames, over three times the wait, so a timer that ran on real time would
    // have settled by now.
    frames(600);
    EXPECT_FALSE(object("/Screen/EndMenu")->activeSelf());
    EXPECT_EQ(stored().money, 50) << "nothing paid while paused";
    level().Resume();
    const int waited = untilSettled();
    // One frame ran before the pause, so nearly the whole wait is left: 3 seconds at 60 frames are
    // 180 frames.
    EXPECT_NEAR(waited, 180, 2);
    EXPECT_EQ(stored().money, 50 + 100);
}

TEST_F(LevelRunTest, AFailureAtThreeQuartersOfLevelOneTwoPays262) {
    // The first name is the level that rewards and raises go by, which is why the base reward is
    // 350 and not the 200 of level_1_1.
    loadLevelAs("level_1_2", "level_1_1");
    EXPECT_EQ(level().baseReward(), 350);
    setBar(0.75f);
    failNow();
    ASSERT_LT(untilSettled(), 400);
    // 350 * 0.75 is 262.5, and the half is cut off, both in the label and in the stored money.
    EXPECT_EQ(label("/Screen/EndMenu/Money"), "Получено денег: 262 $");
    const auto record = stored();
    EXPECT_EQ(record.money, 50 + 262);
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.ads, 1);
}

TEST_F(LevelRunTest, FinishingRaisesTheLevelByTheTableAndResetsTheFailureCount) {
    struct Case {
        const char* scene;
        int levelBefore;
        int levelAfter;
        int earned;
    };
    // level_2_3 at level 6 raises to 7. level_1_1 replayed at level 4 still pays 200 but raises
    // nothing. A negative amount means that the reward is looked up in the built-in table. The
    // loop takes each case by copy so that it can fill that amount in.
    for (Case c : {Case{"level_2_3", 6, 7, 3500}, Case{"level_1_1", 4, 4, 200}, Case{"level_3_3", 9, 10, -1}}) {
        SCOPED_TRACE(c.scene);
        if (c.earned < 0) c.earned = static_cast<int>(game::builtInLevelTable().byScene(c.scene)->reward);
        Save s;
        s.level = c.levelBefore;
        // Starts from 2 failures so that the reset to 0 can be seen.
        s.ads = 2;
        loadLevelAs(c.scene, "level_1_1", s);
        setBar(1);
        level().EndLevel = true;
        ASSERT_LT(untilSettled(), 400);
        // The last level's end panel says the whole campaign is complete.
        EXPECT_EQ(label("/Screen/EndMenu/Title"),
                  std::string(c.scene) == "level_3_3" ? "Кампания пройдена!" : "Уровень пройден!");
        EXPECT_EQ(label("/Screen/EndMenu/Button/Label"), "Продолжить");
        EXPECT_EQ(label("/Screen/EndMenu/Money"), "Получено денег: " + std::to_string(c.earned) + " $");
        const auto record = stored();
        EXPECT_EQ(record.level, c.levelAfter);
        EXPECT_EQ(record.money, 50 + c.earned);
        EXPECT_EQ(record.ads, 0);
    }
}

TEST_F(LevelRunTest, EveryThirdFailureInARowOffersTheInterstitial) {
    std::vector<int> adsAfter;
    std::vector<int> opened;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Later attempts start from the stored save, so the failure count has to survive the scene
        // being loaded again.
        Save s = attempt == 0 ? Save{} : stored();
        loadLevel("level_1_1", s);
        // The log keeps growing over the attempts, so adverts are counted as the difference from
        // here.
        const int before = logCount("HandleAdOpened event received");
        failNow();
        ASSERT_LT(untilSettled(), 400);
        adsAfter.push_back(stored().ads);
        opened.push_back(logCount("HandleAdOpened event received") - before);
    }
    // The count goes 1, 2, and the third failure opens the advert and puts it back to 0; the
    // fourth starts again at 1.
    EXPECT_EQ(adsAfter, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(opened, (std::vector<int>{0, 0, 1, 0}));
}

// A stored count may hold anything: 2 or more offers the advert at once and starts again from 0.
TEST_F(LevelRunTest, AStoredFailureCountOutsideZeroToTwoNeitherOverflowsNorSilencesTheInterstitial) {
    struct Case {
        int32_t stored;
        int after;
        int offered;
    };
    // Adding 1 to 2147483647 would overflow, so large counts must be caught before the sum.
    // Negative counts behave like 0 and give 1 after this failure. The smallest value is written
    // as a subtraction because 2147483648 does not fit an int literal.
    for (const Case c : {Case{2147483647, 0, 1}, Case{3, 0, 1}, Case{-2147483647 - 1, 1, 0}, Case{-4, 1, 0}}) {
        SCOPED_TRACE(c.stored);
        Save s;
        s.ads = c.stored;
        loadLevel("level_1_1", s);
        const int before = logCount("HandleAdOpened event received");
        failNow();
        ASSERT_LT(untilSettled(), 400);
        EXPECT_EQ(stored().ads, c.after);
        EXPECT_EQ(logCount("HandleAdOpened event received") - before, c.offered);
    }
}

// Nothing in the level UI asks for a second pause today, but a back button or going to the background may.
TEST_F(LevelRunTest, ASecondPauseChangesNothingAndResumeStillBringsTheLevelBack) {
    loadLevel("level_1_1");
    // A scale other than 1 shows whether the remembered value survives. If the second Pause stored
    // the scale again, it would remember 0 and Resume would leave the level standing still.
    runtime->time().timeScale = 0.5f;
    level().Pause();
    level().Pause();
    EXPECT_EQ(runtime->time().timeScale, 0);
    level().Resume();
    EXPECT_EQ(runtime->time().timeScale, 0.5f);
    EXPECT_FALSE(object("/Screen/MenuPause")->activeSelf());
    level().Resume();  // a resume without a pause keeps time running
    EXPECT_EQ(runtime->time().timeScale, 0.5f);
}

TEST_F(LevelRunTest, PauseRemembersTheTimeScaleAndEveryWayOutRestoresNormalTime) {
    loadLevel("level_1_1");
    runtime->time().timeScale = 0.5f;  // inside a slow-motion zone
    runtime->time().fixedDeltaTime = 0.01f;
    level().Pause();
    EXPECT_EQ(runtime->time().timeScale, 0);
    EXPECT_TRUE(object("/Screen/MenuPause")->activeSelf());
    level().Resume();
    EXPECT_EQ(runtime->time().timeScale, 0.5f) << "slow motion survives a pause";
    EXPECT_FALSE(object("/Screen/MenuPause")->activeSelf());

    // A way out of the level as a pointer to the LevelUI method, with the scene that must be
    // loaded afterwards.
    struct Way {
        const char* name;
        void (game::LevelUI::*leave)();
        const char* scene;
    };
    for (const Way& w : {Way{"Restar", &game::LevelUI::Restar, "level_1_1"}, Way{"Garage", &game::LevelUI::Garage, "Garage"},
                         Way{"EndGarage", &game::LevelUI::EndGarage, "Garage"}}) {
        SCOPED_TRACE(w.name);
        loadLevel("level_1_1");
        runtime->time().timeScale = 0.5f;
        runtime->time().fixedDeltaTime = 0.01f;
        // Leaves while paused inside slow motion, the hardest case: neither the scale of 0, nor
        // the remembered 0.5, nor the shortened physics step may reach the next scene.
        level().Pause();
        (level().*w.leave)();
        frames(1);
        EXPECT_EQ(scene().name(), w.scene);
        EXPECT_EQ(runtime->time().timeScale, 1);
        EXPECT_FLOAT_EQ(runtime->time().fixedDeltaTime, 0.02f);
    }
}

TEST_F(LevelRunTest, LeavingDuringTheWaitPaysNothing) {
    loadLevel("level_1_1");
    setBar(1);
    failNow();
    // One second in, the attempt is not settled yet. The 300 frames after leaving cover what was
    // left of the rest and the wait, so a payment still pending would show.
    frames(60);
    level().Garage();
    frames(300);
    EXPECT_EQ(scene().name(), "Garage");
    EXPECT_EQ(stored().money, 50);
    // An abandoned attempt does not count as a failure either.
    EXPECT_EQ(stored().ads, 0);
}

TEST_F(LevelRunTest, TheLevelMusicIsNeverTheFirstClip) {
    // The choice of clip depends on the seed, so several are tried. The seed is part of the
    // config, which is why each one needs a new runtime.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        auto config = testConfig(dir.path() / "data");
        config.seed = seed;
        runtime = makeRuntime(config);
        loadLevel("level_1_1");
        auto* music = level().musicSource().get();
        ASSERT_NE(music, nullptr);
        EXPECT_NE(music->clip.name, "music_0.wav");
        EXPECT_TRUE(music->loop);
        EXPECT_TRUE(music->isPlaying());
        EXPECT_EQ(music->outputGroup.name, "Music");
    }
}

TEST_F(LevelRunTest, EveryLevelSceneLoadsWithItsCarFinishAndReward) {
    struct Level {
        const char* scene;
        int level;
        const char* body;  // the car's body sprite tells which car it is
        float reward;
    };
    // A reward of -1 means that the amount comes from the runtime's level table, and the test then
    // asks that it be above 0.
    for (const Level& l : {Level{"level_1_1", 1, "car/retro_body.svg", 200}, Level{"level_1_2", 2, "car/retro_body.svg", 350},
                           Level{"level_1_3", 3, "car/retro_body.svg", 500}, Level{"level_2_1", 4, "car/pickup_body.svg", 1400},
                           Level{"level_2_2", 5, "car/pickup_body.svg", 2450}, Level{"level_2_3", 6, "car/pickup_body.svg", 3500},
                           Level{"level_3_1", 7, "car/rover_body.svg", -1}, Level{"level_3_2", 8, "car/rover_body.svg", -1},
                           Level{"level_3_3", 9, "car/rover_body.svg", -1}}) {
        SCOPED_TRACE(l.scene);
        Save s;
        s.level = l.level;
        loadLevel(l.scene, s);
        EXPECT_EQ(car().getComponent<cr::SpriteRenderer>()->sprite.name, l.body);
        const float reward = l.reward >= 0 ? l.reward : game::levelTable(*runtime).byScene(l.scene)->reward;
        EXPECT_GT(reward, 0) << "world 3 pays too";
        EXPECT_EQ(level().baseReward(), reward);
        EXPECT_GT(level().fullBarX(), level().startX() + 100);
        EXPECT_EQ(pm().cam.get(), object("/Main Camera"));
        EXPECT_NE(pm().TextBullet.get(), nullptr);
        frames(30);
        EXPECT_FALSE(level().ended()) << "the car stands on the ground at the start";
        EXPECT_EQ(pm().Armor, 5) << "every car starts on the default record's armour";
    }
}

TEST_F(LevelRunTest, AnUpgradedPickupDrivenSteadilyFinishesItsFirstLevel) {
    Save s;
    s.level = 4;
    s.car_1_0 = 2000;  // a good motor, not the wildest one
    s.car_1_3 = 9;
    s.car_1_5 = 100;
    s.car_1_7 = 20;
    s.car_1_4 = 15;
    loadLevel("level_2_1", s);
    // Called once, with no further input from the test: the car has to manage the whole level on
    // steady gas.
    pm().moveOxRight();
    // 60 * 120 frames are two minutes of game time.
    ASSERT_LT(framesUntil([&] { return object("/Screen/EndMenu")->activeSelf(); }, 60 * 120), 60 * 120);
    EXPECT_EQ(label("/Screen/EndMenu/Title"), "Уровень пройден!");
    EXPECT_EQ(stored().level, 5);
    EXPECT_EQ(stored().money, 50 + 1400);
}

}  // namespace
}  // namespace crtest
