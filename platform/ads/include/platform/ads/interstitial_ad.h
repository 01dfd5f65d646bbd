#pragma once
// A full-screen advert shown between plays: loaded, failed to load, opening, closed, leaving the
// application (the player tapped through to the advertiser).
#include <memory>
#include <string>

#include "platform/ads/ad.h"

namespace cr::ads {

class InterstitialAd : public Ad {
public:
    InterstitialAd(Component& owner, std::string unitId) : Ad(owner, std::move(unitId), AdFormat::Interstitial) {}
    static std::shared_ptr<InterstitialAd> create(Component& owner, std::string unitId) {
        return std::make_shared<InterstitialAd>(owner, std::move(unitId));
    }

    AdEvent<AdEventArgs> onAdLoaded;
    AdEvent<AdErrorEventArgs> onAdFailedToLoad;
    AdEvent<AdEventArgs> onAdOpening;
    AdEvent<AdEventArgs> onAdClosed;
    AdEvent<AdEventArgs> onAdLeavingApplication;

private:
    void deliver(const AdEventData& event) override;
    void clearHandlers() override;
};

}  // namespace cr::ads
