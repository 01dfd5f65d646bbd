#pragma once
// HouseAdvert: the component on the root of the house advert template. Its buttons call Close (the
// player dismisses the advert) and Visit (the player taps through to the advertiser). Its texts come
// from the run's text table by key (the scene's own text stays while a key is missing); a rewarded
// advert counts down to its reward and says what closing earlier means.
#include <string>

#include "platform/component.h"
#include "platform/ref.h"

namespace cr {

class HouseAdvert : public Component {
public:
    ObjectRef caption;        // the object whose Text names the advert
    std::string testCaption;  // shown instead when the advert is served to a test unit
    std::string captionKey, testCaptionKey;
    ObjectRef countdown;      // a Text: the rewarded advert's countdown, empty for an interstitial
    std::string countdownKey;  // a pattern with {seconds}
    std::string earnedKey;     // once the reward is earned

    void Close();
    void Visit();
    // Marks the advert as a test advert, as advertising services label what they serve to test units.
    void markAsTest();
    // A rewarded advert: the reward is earned at this unscaled time.
    void setRewardAt(double unscaledTime) { rewardAt_ = unscaledTime; }

    void onStart() override { onFrame(); }
    void onFrame() override;

private:
    bool test_ = false;
    double rewardAt_ = -1;
};

}  // namespace cr
