#pragma once
// AdsGarage: the garage's rewarded video. It loads one advert when the garage opens, shows it when the
// player presses the advert button, and pays money by level number when the player has watched it to
// the end (saved at once, then a fresh advert is loaded). Every advert event is written to the log.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/rewarded_ad.h"
#include "platform/component.h"

namespace cr {
class Registry;
}

#include "state/level_table.h"

namespace game {

class AdsGarage : public cr::Component {
public:
    bool Ads_test = false;  // true: the test unit serves this scene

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
    void onDestroy() override;

private:
    friend void registerAdsGarage(cr::Registry& registry);

    std::string chosenUnitId();
    void replaceAd();

    std::string adUnitId;
    std::shared_ptr<cr::ads::RewardedAd> rewardedAd;
    std::shared_ptr<cr::ads::RewardedAd> previousAd;  // the advert rewardedAd replaced, until it has closed
};

void registerAdsGarage(cr::Registry& registry);

}  // namespace game
