/*
 * Routes each event the client delivers to an interstitial to the matching handler list, and
 * empties those lists on request. Failed shows and rewards end here silently.
 */
#include "platform/ads/interstitial_ad.h"

namespace cr::ads {

void InterstitialAd::deliver(const AdEventData& event) {
    switch (event.kind) {
        case AdEventKind::Loaded: onAdLoaded.raise(*this, {}); break;
        case AdEventKind::FailedToLoad: onAdFailedToLoad.raise(*this, {event.message}); break;
        case AdEventKind::Opening: onAdOpening.raise(*this, {}); break;
        case AdEventKind::Closed: onAdClosed.raise(*this, {}); break;
        case AdEventKind::LeavingApplication: onAdLeavingApplication.raise(*this, {}); break;
        // An interstitial has no failed-to-show or reward event: a show that fails shows nothing.
        case AdEventKind::FailedToShow:
        case AdEventKind::EarnedReward: break;
    }
}

// Each list declared by the class needs its line here: a forgotten one would keep its handlers,
// and with them their pointers to the owner.
void InterstitialAd::clearHandlers() {
    onAdLoaded.clear();
    onAdFailedToLoad.clear();
    onAdOpening.clear();
    onAdClosed.clear();
    onAdLeavingApplication.clear();
}

}  // namespace cr::ads
