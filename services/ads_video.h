#pragma once
// AdsVideo: the level scene's interstitial. It requests one advert when the level starts and shows it
// when the end-of-level settlement calls GameOver; every advert event is written to the log.
#include <memory>
#include <string>

#include "platform/ads/interstitial_ad.h"
#include "platform/component.h"

namespace cr {
class Registry;
}

namespace game {

class AdsVideo : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    bool Ads_test = false;  // true: the test unit serves this scene

    void RequestInterstitial();
    void GameOver();

    void HandleOnAdLoaded(cr::ads::Ad& sender, const cr::ads::AdEventArgs& args);
    void HandleOnAdFailedToLoad(cr::ads::Ad& sender, const cr::ads::AdErrorEventArgs& args);
    void HandleOnAdOpened(cr::ads::Ad& sender, const cr::ads::AdEventArgs& args);
    void HandleOnAdClosed(cr::ads::Ad& sender, const cr::ads::AdEventArgs& args);
    void HandleOnAdLeavingApplication(cr::ads::Ad& sender, const cr::ads::AdEventArgs& args);

    void onStart() override;
    void onEnd() override;

private:
    std::shared_ptr<cr::ads::InterstitialAd> interstitial;
    std::string adUnitId;
};

}  // namespace game
