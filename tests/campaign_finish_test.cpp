// Every level of the campaign stays finishable: a fully upgraded car, bought through the garage's buttons
// and driven by the campaign bot's tilting pilot, reaches the finish of each level in the level table
// within a minute and a half of game time. A level edit that makes one unfinishable fails here.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_runtime.h"
#include "tools/campaign_bot/campaign.h"

namespace crtest {
namespace {

TEST(CampaignFinish, AFullyUpgradedCarFinishesEveryLevel) {
    setenv("CRATERRUN_ADS_MODE", "off", 1);
    TempDir dir;
    const int levels = bot::levelCount();
    ASSERT_GE(levels, 9);
    for (int level = 1; level <= levels; ++level) {
        const auto a = bot::playFromRecord(bot::recordAt(level, 1'000'000'000), bot::Style::Tilting, true,
                                           dir.path() / ("level-" + std::to_string(level)));
        SCOPED_TRACE(a.scene);
        EXPECT_FALSE(a.bought.empty()) << "the garage sold nothing at level number " << level;
        EXPECT_EQ(a.reason, "Finish") << "got as far as " << a.progress * 100 << " % of the bar";
        EXPECT_EQ(a.progress, 1.0f);
        EXPECT_LE(a.gameSeconds, 90);
    }
}

}  // namespace
}  // namespace crtest
