/*
 * Prepares an interstitial ahead of time so that it can be shown at once when the level ends.
 * Starting the component picks the ad unit and requests the advert, GameOver shows it if it has
 * loaded by then, and ending the component destroys it. The event handlers only write to the log,
 * so none of them changes what happens next.
 */
#include "services/ads_video.h"

#include "platform/ads/ads_client.h"
#include "platform/registry.h"
#include "platform/game_context.h"

namespace game {

// The unit is chosen once, here: changing Ads_test later does not affect further
// RequestInterstitial calls. adUnitId must be set before the request, which passes it to the new
// advert.
void AdsVideo::onStart() {
    const auto& settings = cr::ads::adsClient(runtime()).settings();
    adUnitId = Ads_test ? settings.testUnitId : settings.interstitialUnitId;
    RequestInterstitial();
}

void AdsVideo::onEnd() {
    if (interstitial) interstitial->destroy();
}

// A new request replaces the scene's interstitial; the old one ends with its last reference.
void AdsVideo::RequestInterstitial() {
    interstitial = cr::ads::InterstitialAd::create(*this, adUnitId);
    // Subscriptions belong to this advert object, so each request makes them anew, and before load
    // so that no early event is missed.
    interstitial->onAdLoaded.subscribe(this, &AdsVideo::HandleOnAdLoaded);
    interstitial->onAdFailedToLoad.subscribe(this, &AdsVideo::HandleOnAdFailedToLoad);
    interstitial->onAdOpening.subscribe(this, &AdsVideo::HandleOnAdOpened);
    interstitial->onAdClosed.subscribe(this, &AdsVideo::HandleOnAdClosed);
    interstitial->onAdLeavingApplication.subscribe(this, &AdsVideo::HandleOnAdLeavingApplication);
    interstitial->load(cr::ads::AdRequest::Builder().build());
}

// An advert that is still loading or has failed is skipped without waiting. No replacement is
// requested here, so another showing needs a new RequestInterstitial.
void AdsVideo::GameOver() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void AdsVideo::HandleOnAdLoaded(cr::ads::Ad&, const cr::ads::AdEventArgs&) {
    runtime().log().write("HandleAdLoaded event received");
}

void AdsVideo::HandleOnAdFailedToLoad(cr::ads::Ad&, const cr::ads::AdErrorEventArgs& args) {
    runtime().log().write("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdsVideo::HandleOnAdOpened(cr::ads::Ad&, const cr::ads::AdEventArgs&) {
    runtime().log().write("HandleAdOpened event received");
}

void AdsVideo::HandleOnAdClosed(cr::ads::Ad&, const cr::ads::AdEventArgs&) {
    runtime().log().write("HandleAdClosed event received");
}

void AdsVideo::HandleOnAdLeavingApplication(cr::ads::Ad&, const cr::ads::AdEventArgs&) {
    runtime().log().write("HandleAdLeavingApplication event received");
}

void AdsVideo::describe(cr::Registry& registry) {
    registry.add<AdsVideo>("AdsVideo")
        .property<std::string>(
            "interstitial",
            [](const AdsVideo& a) { return a.interstitial ? cr::ads::adStateName(a.interstitial->state()) : "none"; },
            nullptr)
        .field("Ads_test", &AdsVideo::Ads_test)
        .readOnly("adUnitId", &AdsVideo::adUnitId)
        .op("RequestInterstitial", &AdsVideo::RequestInterstitial)
        .op("GameOver", &AdsVideo::GameOver);
}

}  // namespace game
