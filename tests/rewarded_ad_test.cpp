// The garage's rewarded advert on the real Garage scene with the shipped advert settings (loads take
// 1.5 s, an advert counts as watched after 5 s, it reports 1 "coins"): the event lines, the reward paid by
// level number and saved at once, the reload after a reward, and the refusals.
#include <gtest/gtest.h>

#include "state/level_table.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/ads/ads_client.h"
#include "platform/ads/ads_settings.h"
#include "platform/registry.h"
#include "platform/ui/button.h"
#include "services/ads_garage.h"
#include "support/level_fixture.h"

namespace crtest {
namespace {

// Four of these lines are compared whole, so the reward line also pins the amount and the unit;
// the two that end in "message: " are prefixes, matched against the start of a log line.
const std::string kLoaded = "HandleRewardedAdLoaded event received";
const std::string kFailedToLoad = "HandleRewardedAdFailedToLoad event received with message: ";
const std::string kOpening = "HandleRewardedAdOpening event received";
const std::string kFailedToShow = "HandleRewardedAdFailedToShow event received with message: ";
const std::string kRewarded = "HandleRewardedAdRewarded event received for 1 coins";
const std::string kClosed = "HandleRewardedAdClosed event received";

// The default of 1000 is the base that the expected totals build on, such as 1000 + 1400 after one
// reward at level 4.
game::Save atLevel(int level, int money = 1000) {
    game::Save record;
    record.level = level;
    record.money = money;
    return record;
}

// Drives the garage through its own buttons and judges the result by the log, the record in memory
// and the stored record. A typical test loads the scene, lets the advert load, presses the top
// bar's button, closes the advert and runs one more frame before it checks.
class RewardedAdTest : public LevelFixture {
protected:
    // Clears the mode on both sides of a test: a value from the shell would change the first one,
    // and a failed ASSERT returns before a test could undo its own.
    void SetUp() override { ::unsetenv(cr::ads::kAdsModeVariable); }
    void TearDown() override { ::unsetenv(cr::ads::kAdsModeVariable); }

    // Counts in frames of 1/60 s, rounded to the nearest: 1.6 s is 96 frames and 5.2 s is 312.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    game::AdsGarage& ads() { return *scene().findComponent<game::AdsGarage>(); }
    // Reads the component's field by name through its type information; the name must be that of
    // an existing string field, as the lookup is used unchecked.
    std::string field(const char* name) { return ads().typeInfo()->field(name)->get(ads()).get<std::string>(); }
    cr::GameObject* advert() { return scene().find("House advert"); }
    // Counts over the whole log of the current runtime, so a second load brings the count to 2
    // rather than back to 1.
    int count(const std::string& line) {
        const auto& lines = runtime->log().lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // An ASSERT here ends only this helper, not the test that called it.
    void press(cr::GameObject* o) {
        ASSERT_NE(o, nullptr);
        auto* button = o->getComponent<cr::Button>();
        ASSERT_NE(button, nullptr);
        button->press();
        button->release();
    }
    // The top bar's advert button, through its scene wiring.
    void watchButton() { press(object("/Screen/TopBar/Advert")); }
    void closeAdvert() {
        ASSERT_NE(advert(), nullptr);
        press(advert()->findChild("Close"));
    }
    // A value the advert never touches, set in memory only: it reaches the stored record only by a save.
    void markUnsaved() { store().json.ads = 77; }
    bool savedSinceMark() { return stored().ads == 77; }

    // Opens the garage, waits for the advert, watches it for `watchSeconds` and closes it.
    void watch(const game::Save& record, double watchSeconds) {
        loadLevel("Garage", record);
        // Just past the 1.5 s a load takes.
        seconds(1.6);
        ASSERT_EQ(count(kLoaded), 1);
        // Marked after the load and before the show, so only a save made from here on can carry
        // the mark to the stored record.
        markUnsaved();
        watchButton();
        ASSERT_NE(advert(), nullptr) << "the house advert is on screen";
        seconds(watchSeconds);
        closeAdvert();
        frames(1);
    }
};

TEST_F(RewardedAdTest, AWatchedAdvertPaysByLevelNumberAndSavesAtOnce) {
    const struct {
        // A paid of -1 means the amount is looked up in the level table below; level 10 is clamped
        // to 9 there, and level 0 earns nothing yet must still save.
        int level, paid;
    } cases[] = {{1, 200}, {2, 350}, {3, 500}, {4, 1400}, {5, 2450}, {6, 3500}, {7, -1}, {9, -1}, {10, -1}, {0, 0}};
    for (auto c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        watch(atLevel(c.level), 5.2);
        // World 3 pays its levels' amounts from the level table; past the last level, the last one's.
        if (c.paid < 0) c.paid = game::levelTable(*runtime).byNumber(std::min(c.level, 9))->advert;
        EXPECT_GT(c.paid, -1);
        EXPECT_EQ(count(kOpening), 1);
        EXPECT_EQ(count(kRewarded), 1);
        EXPECT_EQ(count("ads"), 1) << "the second line of the reward";
        EXPECT_EQ(count(kClosed), 1) << "the watched advert still reports its closing";
        EXPECT_EQ(store().json.money, 1000 + c.paid);
        EXPECT_TRUE(savedSinceMark()) << "saved in the frame of the reward, paid or not";
        EXPECT_EQ(stored().money, 1000 + c.paid);
        // The log goes with the runtime, so the next case's counts of exactly one start from
        // nothing.
        runtime.reset();
    }
}

TEST_F(RewardedAdTest, AfterARewardAFreshAdvertLoadsAndCanBeWatchedAgain) {
    watch(atLevel(4), 5.2);
    // The frame that paid the reward has already asked for the next advert, which needs its own
    // 1.5 s.
    EXPECT_EQ(field("rewardedAd"), "loading");
    seconds(1.6);
    EXPECT_EQ(count(kLoaded), 2);
    watchButton();
    ASSERT_NE(advert(), nullptr);
    seconds(5.2);
    closeAdvert();
    frames(1);
    EXPECT_EQ(stored().money, 1000 + 2 * 1400);
    EXPECT_EQ(count(kOpening), 1) << "a reloaded advert reports no opening";
    EXPECT_EQ(count(kClosed), 2);
}

TEST_F(RewardedAdTest, AnAdvertClosedEarlyPaysNothingAndLeavesTheButtonDead) {
    watch(atLevel(4), 1.0);
    EXPECT_EQ(count(kClosed), 1);
    EXPECT_EQ(count(kRewarded), 0);
    EXPECT_EQ(count("ads"), 0);
    EXPECT_EQ(stored().money, 1000);
    EXPECT_FALSE(savedSinceMark());
    watchButton();
    EXPECT_EQ(advert(), nullptr) << "nothing to show until the garage opens again";
    // Twice the load time, so a new request would have shown up in the log by now.
    seconds(3);
    EXPECT_EQ(count(kLoaded), 1) << "no new advert is requested without a reward";
}

TEST_F(RewardedAdTest, TheButtonDoesNothingBeforeTheAdvertHasLoaded) {
    loadLevel("Garage", atLevel(2));
    frames(30);
    watchButton();
    EXPECT_EQ(advert(), nullptr);
    frames(1);
    EXPECT_EQ(count(kOpening), 0);
    // 30 + 1 + 72 frames make about 1.72 s since the garage opened: enough for the first load, but
    // too short had the press at 0.5 s started it over, as that would end at 2 s.
    seconds(1.2);
    ASSERT_EQ(count(kLoaded), 1) << "the refused show left the load alone";
    watchButton();
    EXPECT_NE(advert(), nullptr);
}

TEST_F(RewardedAdTest, TheUnitIdComesFromAdsTestForTheFirstAdvertAndEveryReload) {
    for (const bool test : {false, true}) {
        SCOPED_TRACE(test ? "Ads_test" : "production");
        loadLevelAs("GarageAds", "Garage", atLevel(1), [test](std::string text) {
            const std::string from = R"({"type": "AdsGarage", "Ads_test": false,)";
            const auto at = text.find(from);
            // The match is exact to the space; if the scene's text changes, this fails instead of
            // letting the test case run on the unedited setting.
            EXPECT_NE(at, std::string::npos);
            if (at != std::string::npos) text.replace(at, from.size(), std::string(R"({"type": "AdsGarage", "Ads_test": )") + (test ? "true," : "false,"));
            return text;
        });
        const std::string unit = test ? "house-test-000" : "house-rewarded-001";
        EXPECT_EQ(field("adUnitId"), unit);
        seconds(1.6);
        ASSERT_EQ(count(kLoaded), 1);
        watchButton();
        seconds(5.2);
        closeAdvert();
        frames(1);
        EXPECT_EQ(count(kRewarded), 1);
        EXPECT_EQ(field("adUnitId"), unit) << "the reload";
        seconds(1.6);
        EXPECT_EQ(count(kLoaded), 2);
        runtime.reset();
    }
}

TEST_F(RewardedAdTest, FailuresAreOnlyLogged) {
    {
        // The mode is set before the garage loads, so its first request already runs under it.
        SCOPED_TRACE("fail-loads");
        ::setenv(cr::ads::kAdsModeVariable, "fail-loads", 1);
        loadLevel("Garage", atLevel(1));
        seconds(1.6);
        EXPECT_EQ(count(kLoaded), 0);
        const auto& lines = runtime->log().lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                      // Starts with the prefix and is longer than it, so an empty message fails
                      // the check.
                      return l.rfind(kFailedToLoad, 0) == 0 && l.size() > kFailedToLoad.size();
                  }),
                  1);
        watchButton();
        EXPECT_EQ(advert(), nullptr);
        EXPECT_EQ(stored().money, 1000);
        runtime.reset();
    }
    {
        SCOPED_TRACE("fail-shows");
        ::setenv(cr::ads::kAdsModeVariable, "fail-shows", 1);
        loadLevel("Garage", atLevel(1));
        seconds(1.6);
        ASSERT_EQ(count(kLoaded), 1);
        watchButton();
        // Longer than the 5 s of a full watch, so a reward wrongly given to a failed show would
        // have time to appear.
        seconds(6);
        const auto& lines = runtime->log().lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                      return l.rfind(kFailedToShow, 0) == 0 && l.size() > kFailedToShow.size();
                  }),
                  1);
        EXPECT_EQ(count(kRewarded), 0);
        EXPECT_EQ(stored().money, 1000);
    }
}

}  // namespace
}  // namespace crtest
