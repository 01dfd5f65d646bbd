#pragma once
// A video advert the player chooses to watch for a reward: loaded, failed to load, opening, failed to
// show, user earned reward (before closed, when the advert stayed open long enough), closed.
#include <memory>
#include <string>

#include "platform/ads/ad.h"

namespace cr::ads {

class RewardedAd : public Ad {
public:
    RewardedAd(Component& owner, std::string unitId) : Ad(owner, std::move(unitId), AdFormat::Rewarded) {}
    static std::shared_ptr<RewardedAd> create(Component& owner, std::string unitId) {
        return std::make_shared<RewardedAd>(owner, std::move(unitId));
    }

    AdEvent<AdEventArgs> onAdLoaded;
    AdEvent<AdErrorEventArgs> onAdFailedToLoad;
    AdEvent<AdEventArgs> onAdOpening;
    AdEvent<AdErrorEventArgs> onAdFailedToShow;
    AdEvent<Reward> onUserEarnedReward;
    AdEvent<AdEventArgs> onAdClosed;

private:
    void deliver(const AdEventData& event) override;
    void clearHandlers() override;
};

}  // namespace cr::ads
