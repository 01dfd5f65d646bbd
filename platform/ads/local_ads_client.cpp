/*
 * Serves the game's own house adverts and reports every outcome through a queue. A load waits in
 * pending_ until its time has come, and a show puts an advert into the active scene and remembers
 * it in showing_. The per-frame pump finishes loads, looks after the advert on screen and then
 * runs the handlers, so an outcome found in a frame is delivered in that same frame. Ads are held
 * only weakly, so each step first checks that the ad still exists.
 */
#include "platform/ads/local_ads_client.h"

#include <cstdlib>

#include "platform/ads/house_advert.h"
#include "platform/asset_source.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace cr::ads {
namespace {

// A load due at 1.5 s may see a clock of 1.4999999999 after many added frames; without the slack
// it would wait one frame more.
constexpr double kTimeSlack = 1e-9;  // summed frame lengths fall a hair short of round figures

}  // namespace

// The file and the environment variable are read once and then kept, so a later change to either
// has no effect on this client.
const AdsSettings& LocalAdsClient::settings() {
    if (!settings_)
        settings_ = loadAdsSettings(runtime_.assets().read(kAdsSettingsFile), std::getenv(kAdsModeVariable), runtime_.log());
    return *settings_;
}

double LocalAdsClient::now() const { return runtime_.time().unscaledTime; }

// Why a load cannot succeed (checked when it starts), or nothing.
std::optional<std::string> LocalAdsClient::loadRefusal(const Ad& ad) {
    const AdsSettings& s = settings();
    if (s.mode == AdsMode::Off) return std::string("adverts are switched off (ads mode off)");
    const bool interstitial = ad.format() == AdFormat::Interstitial;
    // The unit id must fit the ad's format: the rewarded id on an interstitial is refused as
    // unknown, while the test id passes for both.
    const std::string& production = interstitial ? s.interstitialUnitId : s.rewardedUnitId;
    if (ad.unitId() != production && ad.unitId() != s.testUnitId)
        return "unknown " + std::string(interstitial ? "interstitial" : "rewarded") + " ad unit '" + ad.unitId() + "'";
    return std::nullopt;
}

void LocalAdsClient::startLoad(Ad& ad) {
    const AdsSettings& s = settings();
    // The pending list and the queue keep weak pointers, so an ad without a shared owner could not
    // be found again when its load is due.
    if (ad.weak_from_this().expired()) {
        runtime_.log().write("ads: an ad must be held by std::shared_ptr (made with create()); load ignored");
        return;
    }
    // With the default delay, a load started at 10 s is due at 11.5 s.
    PendingLoad load{ad.weak_from_this(), now() + s.loadDelaySeconds, std::nullopt};
    if (auto refusal = loadRefusal(ad)) {
        load.due = now();  // nothing to fetch: it fails at the next frame
        load.failure = std::move(refusal);
    } else if (s.mode == AdsMode::FailLoads) {
        load.failure = "no advert to serve (ads mode fail-loads)";
    }
    setState(ad, AdState::Loading);
    pending_.push_back(std::move(load));
}

// With usedUp the ad moves to Shown and its loaded advert is spent; otherwise its state stays, so
// an ad refused because another is on screen can be shown later.
void LocalAdsClient::refuseShow(Ad& ad, std::string message, bool usedUp) {
    if (usedUp) setState(ad, AdState::Shown);
    queue_.post(ad.weak_from_this(), {AdEventKind::FailedToShow, std::move(message), {}});
}

void LocalAdsClient::show(Ad& ad) {
    // This check comes first, so an ad that has not loaded is not marked as used up by the
    // fail-shows mode.
    if (!ad.isLoaded()) return refuseShow(ad, "the advert has not loaded", false);
    if (settings().mode == AdsMode::FailShows) return refuseShow(ad, "the advert cannot be shown (ads mode fail-shows)", true);
    if (advertOnScreen()) return refuseShow(ad, "another advert is on screen", false);
    Scene* scene = Runtime::of(runtime_).activeScene();
    if (!scene) return refuseShow(ad, "there is no scene to show the advert in", false);
    GameObject* advert = instantiateTemplate(*scene, TemplateName{kAdvertTemplate}, {0, 0, 0});
    if (!advert) return refuseShow(ad, "the house advert could not be made", true);
    // The reward does not hang on what is set here: advertClosed measures the time from openedAt
    // itself.
    if (auto* house = advert->getComponent<HouseAdvert>()) {
        if (ad.unitId() == settings().testUnitId) house->markAsTest();
        if (ad.format() == AdFormat::Rewarded) house->setRewardAt(now() + settings().rewardAfterSeconds);
    }
    setState(ad, AdState::Showing);
    showing_ = Showing{ad.weak_from_this(), advert->ref(), now(), false};
    queue_.post(ad.weak_from_this(), {AdEventKind::Opening, {}, {}});
}

// Ends the showing when the advert closes. Opened at 20 s with the default 5 s, a rewarded advert
// pays at 25 s but not at 24.9 s. The reward is posted before the close, and handlers see them in
// that order.
void LocalAdsClient::advertClosed(GameObject& advert) {
    if (showing_ && showing_->advert.get() == &advert) {
        if (auto ad = showing_->ad.lock(); ad && ad->state() == AdState::Showing) {
            setState(*ad, AdState::Shown);
            const bool watched = now() - showing_->openedAt + kTimeSlack >= settings().rewardAfterSeconds;
            if (ad->format() == AdFormat::Rewarded && watched)
                queue_.post(ad, {AdEventKind::EarnedReward, {}, settings().reward});
            queue_.post(ad, {AdEventKind::Closed, {}, {}});
        }
        // Cleared even when the ad is gone, or advertOnScreen could go on blocking later shows.
        showing_.reset();
    }
    if (!advert.destroyed()) advert.scene().destroy(advert);
}

void LocalAdsClient::advertVisited(GameObject& advert) {
    // The visited flag limits an advert to one leaving event per showing, however often the player
    // taps it.
    if (!showing_ || showing_->advert.get() != &advert || showing_->visited) return;
    showing_->visited = true;
    queue_.post(showing_->ad, {AdEventKind::LeavingApplication, {}, {}});
}

void LocalAdsClient::pump() {
    // Most frames have no load under way, no advert on screen and no event queued: nothing to do.
    if (!pending_.empty()) finishDueLoads();
    if (showing_) checkAdvertOnScreen();
    if (queue_.posted()) deliverQueued();
}

void LocalAdsClient::finishDueLoads() {
    const double t = now();
    // The predicate only posts events and runs no handler. A handler that started another load
    // from here would add to pending_ while it is being erased from.
    std::erase_if(pending_, [&](PendingLoad& load) {
        auto ad = load.ad.lock();
        if (!ad || ad->state() != AdState::Loading) return true;  // destroyed, or gone with its owner
        if (t + kTimeSlack < load.due) return false;
        setState(*ad, load.failure ? AdState::Failed : AdState::Loaded);
        if (load.failure)
            queue_.post(ad, {AdEventKind::FailedToLoad, *load.failure, {}});
        else
            queue_.post(ad, {AdEventKind::Loaded, {}, {}});
        return true;
    });
}

// The advert on screen lives only as long as its ad and its owner; if something else removed it (a
// scene change), the ad counts as closed, unwatched.
void LocalAdsClient::checkAdvertOnScreen() {
    if (!showing_) return;
    auto ad = showing_->ad.lock();
    const bool adAlive = ad && ad->state() == AdState::Showing && !ownerGone(*ad);
    GameObject* advert = showing_->advert.get();
    if (adAlive && advert) return;
    // The ad or its owner is gone but the advert is still up: it is removed without an event, as
    // there is nobody to tell.
    if (advert) advert->scene().destroy(*advert);
    if (adAlive) {
        setState(*ad, AdState::Shown);
        queue_.post(ad, {AdEventKind::Closed, {}, {}});
    }
    showing_.reset();
}

void LocalAdsClient::deliverQueued() {
    // The entries are moved out before any handler runs, so the queue's lock is free and a handler
    // may call show, which posts again.
    for (auto& entry : queue_.take()) {
        // The locked pointer keeps the ad alive until its handlers have returned, even if one of
        // them drops the last other reference.
        auto ad = entry.ad.lock();
        // Checked per event: an earlier handler may have destroyed the ad or its owner.
        if (!ad || ad->state() == AdState::Destroyed || ownerGone(*ad)) continue;
        deliver(*ad, entry.event);
    }
}

}  // namespace cr::ads
