#pragma once
// AdsGarage: the garage's rewarded video. It loads one advert when the garage opens, shows it when the
// player presses the advert button, and pays money by level number when the player has watched it to
// the end (saved at once, then a fresh advert is loaded). Every advert event is written to the log.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/rewarded_ad.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

#include "state/level_table.h"

namespace game {

class AdsGarage : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    bool Ads_test = false;  // true: the test unit serves this scene
    cr::ObjectRef Status;   // a text label: whether an advert is there, what closing early cost, "+N $"
    float paidSeconds = 3;  // how long "+N $" stays after a reward

    // Money one watched advert pays at a level number: the advert amount of the level Play starts there
    // (the last level's once the campaign is complete), 0 below 1. The garage's advert label shows the same.
    static int32_t RewardForLevel(const LevelTable& table, int32_t level);

    void UserChoseToWatchAd();
    void CreateAndLoadRewardedAd();

    void HandleRewardedAdLoaded(cr::ads::Ad& sender, const cr::ads::AdEventArgs& args);
    void HandleRewardedAdFailedToLoad(cr::ads::Ad& sender, const cr::ads::AdErrorEventArgs& args);
    void HandleRewardedAdOpening(cr::ads::Ad& sender, const cr::ads::AdEventArgs& args);
    void HandleRewardedAdFailedToShow(cr::ads::Ad& sender, const cr::ads::AdErrorEventArgs& args);
    void HandleUserEarnedReward(cr::ads::Ad& sender, const cr::ads::Reward& args);
    void HandleRewardedAdClosed(cr::ads::Ad& sender, const cr::ads::AdEventArgs& args);

    void onStart() override;
    void onFrame() override;
    void onEnd() override;

    // The status line's text key for the advert's state ("garage.advert.ready", …).
    std::string statusKey() const;

private:
    std::string chosenUnitId();
    void replaceAd();

    std::string adUnitId;
    std::shared_ptr<cr::ads::RewardedAd> rewardedAd;
    std::shared_ptr<cr::ads::RewardedAd> previousAd;  // the advert rewardedAd replaced, until it has closed
    int32_t lastPaid = 0;
    double paidAt = -1;  // unscaled time of the last reward; -1 before any
};

}  // namespace game
