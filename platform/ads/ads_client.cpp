/*
 * Plays the part of an advertising service: it times loads, puts the house advert on screen and
 * reports what happened. Calls from an ad only change state and post events to a queue. pump(),
 * run once a frame, completes loads that are due, notices an advert or ad that has vanished, and
 * then hands the queued events to the handlers. Ads are held weakly throughout, so each step locks
 * the reference and checks the ad's state before it acts.
 */
#include "platform/ads/ads_client.h"

#include <cstdlib>

#include "platform/ads/house_advert.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace cr::ads {
namespace {

// Holds the run's client in Runtime::shared (which needs a default-constructible type).
struct AdsClientSlot {
    std::shared_ptr<AdsClient> client;
};

constexpr double kTimeSlack = 1e-9;  // summed frame lengths fall a hair short of round figures

}  // namespace

std::shared_ptr<AdsClient> adsClientOf(GameContext& runtime) {
    auto& slot = runtime.shared<AdsClientSlot>();
    if (!slot.client) slot.client = std::make_shared<AdsClient>(runtime);
    return slot.client;
}

// Loaded on first use and then kept, so a later change to the file or the environment variable has
// no effect on this client.
const AdsSettings& AdsClient::settings() {
    if (!settings_)
        settings_ = loadAdsSettings(runtime_.assetPath(kAdsSettingsFile), std::getenv(kAdsModeVariable), runtime_.log());
    return *settings_;
}

double AdsClient::now() const { return runtime_.time().unscaledTime; }

// Why a load cannot succeed (checked when it starts), or nothing.
std::optional<std::string> AdsClient::loadRefusal(const Ad& ad) {
    // An ad's unit id must be the production id for its own format or the shared test id; a
    // rewarded id on an interstitial is refused.
    const AdsSettings& s = settings();
    if (s.mode == AdsMode::Off) return std::string("adverts are switched off (ads mode off)");
    const bool interstitial = ad.format() == AdFormat::Interstitial;
    const std::string& production = interstitial ? s.interstitialUnitId : s.rewardedUnitId;
    if (ad.unitId() != production && ad.unitId() != s.testUnitId)
        return "unknown " + std::string(interstitial ? "interstitial" : "rewarded") + " ad unit '" + ad.unitId() + "'";
    return std::nullopt;
}

void AdsClient::startLoad(Ad& ad) {
    const AdsSettings& s = settings();
    if (ad.weak_from_this().expired()) {
        runtime_.log().write("ads: an ad must be held by std::shared_ptr (made with create()); load ignored");
        return;
    }
    PendingLoad load{ad.weak_from_this(), now() + s.loadDelaySeconds, std::nullopt};
    // A refusal is not reported at once: it goes through pending_ like any load, so the caller
    // sees Loading first and the failure comes from pump(). The fail-loads mode keeps the normal
    // delay.
    if (auto refusal = loadRefusal(ad)) {
        load.due = now();  // nothing to fetch: it fails at the next frame
        load.failure = std::move(refusal);
    } else if (s.mode == AdsMode::FailLoads) {
        load.failure = "no advert to serve (ads mode fail-loads)";
    }
    ad.state_ = AdState::Loading;
    pending_.push_back(std::move(load));
}

// usedUp moves the ad to Shown, so it must load again before another show. Otherwise the state
// stays as it was, and an ad refused because another is on screen can be shown later.
void AdsClient::refuseShow(Ad& ad, std::string message, bool usedUp) {
    if (usedUp) ad.state_ = AdState::Shown;
    queue_.post(ad.weak_from_this(), {AdEventKind::FailedToShow, std::move(message), {}});
}

void AdsClient::show(Ad& ad) {
    if (!ad.isLoaded()) return refuseShow(ad, "the advert has not loaded", false);
    if (settings().mode == AdsMode::FailShows) return refuseShow(ad, "the advert cannot be shown (ads mode fail-shows)", true);
    if (advertOnScreen()) return refuseShow(ad, "another advert is on screen", false);
    Scene* scene = Runtime::of(runtime_).activeScene();
    if (!scene) return refuseShow(ad, "there is no scene to show the advert in", false);
    GameObject* advert = instantiateTemplate(*scene, TemplateName{kAdvertTemplate}, {0, 0, 0});
    if (!advert) return refuseShow(ad, "the house advert could not be made", true);
    if (auto* house = advert->getComponent<HouseAdvert>()) {
        if (ad.unitId() == settings().testUnitId) house->markAsTest();
        // Uses the same clock and the same delay as the check in advertClosed, so the countdown
        // and the granting of the reward agree.
        if (ad.format() == AdFormat::Rewarded) house->setRewardAt(now() + settings().rewardAfterSeconds);
    }
    ad.state_ = AdState::Showing;
    showing_ = Showing{ad.weak_from_this(), advert->ref(), now(), false};
    queue_.post(ad.weak_from_this(), {AdEventKind::Opening, {}, {}});
}

void AdsClient::advertClosed(GameObject& advert) {
    // An advert that is not the one on screen raises no events and is only removed below.
    if (showing_ && showing_->advert.get() == &advert) {
        if (auto ad = showing_->ad.lock(); ad && ad->state_ == AdState::Showing) {
            ad->state_ = AdState::Shown;
            // Opened at 10 with a 5 second delay, a close at 14.9999999999 still counts as
            // watched, because the slack covers the missing 1e-10.
            const bool watched = now() - showing_->openedAt + kTimeSlack >= settings().rewardAfterSeconds;
            // Posted before Closed, so the reward is queued ahead of the closing event.
            if (ad->format() == AdFormat::Rewarded && watched)
                queue_.post(ad, {AdEventKind::EarnedReward, {}, settings().reward});
            queue_.post(ad, {AdEventKind::Closed, {}, {}});
        }
        showing_.reset();
    }
    if (!advert.destroyed()) advert.scene().destroy(advert);
}

void AdsClient::advertVisited(GameObject& advert) {
    // Only the first visit of a showing is reported; further taps on the same advert are ignored.
    if (!showing_ || showing_->advert.get() != &advert || showing_->visited) return;
    showing_->visited = true;
    queue_.post(showing_->ad, {AdEventKind::LeavingApplication, {}, {}});
}

// Delivery comes last so that events posted by the first two steps go out in the same frame.
void AdsClient::pump() {
    finishDueLoads();
    checkAdvertOnScreen();
    deliverQueued();
}

void AdsClient::finishDueLoads() {
    const double t = now();
    // Results are only posted here. Handlers run later, in deliverQueued, so one that calls load()
    // does not add to pending_ while it is being filtered.
    std::erase_if(pending_, [&](PendingLoad& load) {
        auto ad = load.ad.lock();
        if (!ad || ad->state_ != AdState::Loading) return true;  // destroyed, or gone with its owner
        if (t + kTimeSlack < load.due) return false;
        ad->state_ = load.failure ? AdState::Failed : AdState::Loaded;
        if (load.failure)
            queue_.post(ad, {AdEventKind::FailedToLoad, *load.failure, {}});
        else
            queue_.post(ad, {AdEventKind::Loaded, {}, {}});
        return true;
    });
}

// The advert on screen lives only as long as its ad and its owner; if something else removed it (a
// scene change), the ad counts as closed, unwatched.
void AdsClient::checkAdvertOnScreen() {
    if (!showing_) return;
    auto ad = showing_->ad.lock();
    // The ad must exist, still be Showing and have a living owner. If any of these fails, the
    // advert is removed without an event.
    const bool adAlive = ad && ad->state_ == AdState::Showing && !ad->ownerGone();
    GameObject* advert = showing_->advert.get();
    if (adAlive && advert) return;
    if (advert) advert->scene().destroy(*advert);
    // The advert vanished under a living ad: it is closed with no EarnedReward, however long it
    // was open.
    if (adAlive) {
        ad->state_ = AdState::Shown;
        queue_.post(ad, {AdEventKind::Closed, {}, {}});
    }
    showing_.reset();
}

void AdsClient::deliverQueued() {
    for (auto& entry : queue_.take()) {
        auto ad = entry.ad.lock();
        // Checked per event: an earlier handler may have destroyed the ad or its owner.
        if (!ad || ad->state_ == AdState::Destroyed || ad->ownerGone()) continue;
        ad->deliver(entry.event);
    }
}

}  // namespace cr::ads
