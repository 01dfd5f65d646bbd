/*
 * Routes each event the client delivers to a rewarded ad to the matching handler list, and empties
 * those lists on request.
 */
#include "platform/ads/rewarded_ad.h"

namespace cr::ads {

void RewardedAd::deliver(const AdEventData& event) {
    switch (event.kind) {
        case AdEventKind::Loaded: onAdLoaded.raise(*this, {}); break;
        case AdEventKind::FailedToLoad: onAdFailedToLoad.raise(*this, {event.message}); break;
        case AdEventKind::Opening: onAdOpening.raise(*this, {}); break;
        case AdEventKind::FailedToShow: onAdFailedToShow.raise(*this, {event.message}); break;
        // The reward comes from the event, filled from the settings when the advert closed, so
        // handlers get the amount as it was posted.
        case AdEventKind::EarnedReward: onUserEarnedReward.raise(*this, event.reward); break;
        case AdEventKind::Closed: onAdClosed.raise(*this, {}); break;
        case AdEventKind::LeavingApplication: break;  // a rewarded video has no tap-through event
    }
}

// An event added to the class needs its line here too, or its handlers outlive the clearing.
void RewardedAd::clearHandlers() {
    onAdLoaded.clear();
    onAdFailedToLoad.clear();
    onAdOpening.clear();
    onAdFailedToShow.clear();
    onUserEarnedReward.clear();
    onAdClosed.clear();
}

}  // namespace cr::ads
