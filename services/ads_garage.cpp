/*
 * Carries a rewarded advert from creation through loading and showing to a payment, then starts
 * over with a fresh one. The startup and reload paths both call replaceAd first, since handlers
 * are subscribed on the advert object itself and a new object has none. The reward handler leaves
 * its result in lastPaid and paidAt, and onFrame reads those and the advert's state to pick the
 * label text, so no event handler touches the label.
 */
#include "services/ads_garage.h"

#include <limits>
#include <sstream>

#include "platform/ads/ads_client.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/game_context.h"
#include "state/level_table.h"
#include "state/money.h"
#include "platform/ui/graphics.h"
#include "platform/ui/text_table.h"
#include "state/save_load.h"
#include "ui/ui_sounds.h"

namespace game {

namespace {
// Stream formatting drops trailing zeros: 10.0 gives "10" and 2.5 gives "2.5", where
// std::to_string would give "10.000000".
std::string decimal(double amount) {
    std::ostringstream out;
    out << amount;
    return out.str();
}
}  // namespace

// A level without a row pays 0, so callers need no null check of their own.
int32_t AdsGarage::RewardForLevel(const LevelTable& table, int32_t level) {
    const LevelRow* row = table.playedFor(level);
    return row ? row->advert : 0;
}

// Read again at each replacement, so a change to Ads_test takes effect with the next advert, not
// the one already loaded.
std::string AdsGarage::chosenUnitId() {
    const auto& settings = cr::ads::adsClient(runtime()).settings();
    return Ads_test ? settings.testUnitId : settings.rewardedUnitId;
}

// A new advert replaces the old one. The old one is kept until the next replacement, so that the
// advert just watched still reports its closing after the reward that replaced it.
void AdsGarage::replaceAd() {
    adUnitId = chosenUnitId();
    // Must come before the next line, which would otherwise drop this reference to the old advert.
    // The advert previousAd held until now is released here; on the first call both pointers are
    // null.
    previousAd = std::move(rewardedAd);
    rewardedAd = cr::ads::RewardedAd::create(*this, adUnitId);
}

// Handlers are subscribed before load, so a result raised as early as inside that call still finds
// them.
void AdsGarage::onStart() {
    replaceAd();
    rewardedAd->onAdLoaded.subscribe(this, &AdsGarage::HandleRewardedAdLoaded);
    rewardedAd->onAdFailedToLoad.subscribe(this, &AdsGarage::HandleRewardedAdFailedToLoad);
    rewardedAd->onAdOpening.subscribe(this, &AdsGarage::HandleRewardedAdOpening);
    rewardedAd->onAdFailedToShow.subscribe(this, &AdsGarage::HandleRewardedAdFailedToShow);
    rewardedAd->onUserEarnedReward.subscribe(this, &AdsGarage::HandleUserEarnedReward);
    rewardedAd->onAdClosed.subscribe(this, &AdsGarage::HandleRewardedAdClosed);
    rewardedAd->load(cr::ads::AdRequest::Builder().build());
}

// Either pointer can be null: rewardedAd if no advert was ever created, previousAd until the first
// replacement.
void AdsGarage::onEnd() {
    if (rewardedAd) rewardedAd->destroy();
    if (previousAd) previousAd->destroy();
}

// A reloaded advert reports only loaded, reward and closed.
void AdsGarage::CreateAndLoadRewardedAd() {
    replaceAd();
    rewardedAd->onAdLoaded.subscribe(this, &AdsGarage::HandleRewardedAdLoaded);
    rewardedAd->onUserEarnedReward.subscribe(this, &AdsGarage::HandleUserEarnedReward);
    rewardedAd->onAdClosed.subscribe(this, &AdsGarage::HandleRewardedAdClosed);
    rewardedAd->load(cr::ads::AdRequest::Builder().build());
}

// A press while the advert is still loading does nothing and is not remembered; the player has to
// press again once it is ready.
void AdsGarage::UserChoseToWatchAd() {
    if (rewardedAd && rewardedAd->isLoaded()) rewardedAd->show();
}

void AdsGarage::HandleRewardedAdLoaded(cr::ads::Ad&, const cr::ads::AdEventArgs&) {
    runtime().log().write("HandleRewardedAdLoaded event received");
}

void AdsGarage::HandleRewardedAdFailedToLoad(cr::ads::Ad&, const cr::ads::AdErrorEventArgs& args) {
    runtime().log().write("HandleRewardedAdFailedToLoad event received with message: " + args.message);
}

void AdsGarage::HandleRewardedAdOpening(cr::ads::Ad&, const cr::ads::AdEventArgs&) {
    runtime().log().write("HandleRewardedAdOpening event received");
}

void AdsGarage::HandleRewardedAdFailedToShow(cr::ads::Ad&, const cr::ads::AdErrorEventArgs& args) {
    runtime().log().write("HandleRewardedAdFailedToShow event received with message: " + args.message);
}

// The amount and type the advert reports are only logged. The payment comes from the level table,
// using the level in the save record at this moment.
void AdsGarage::HandleUserEarnedReward(cr::ads::Ad&, const cr::ads::Reward& args) {
    runtime().log().write("HandleRewardedAdRewarded event received for " + decimal(args.amount) + " " + args.type);
    runtime().log().write("ads");
    if (SaveLoad* store = object().getComponent<SaveLoad>()) {
        Save& record = store->json;
        const int32_t reward = RewardForLevel(levelTable(runtime()), record.level);
        record.money = paid(record.money, reward);
        // Saved before the next advert is requested, so the payment does not depend on how that
        // request goes.
        store->SaveGame();
        lastPaid = reward;
        // Unscaled time, to match the clock onFrame compares with. Setting it only in this branch
        // keeps the paid message from appearing when nothing was paid.
        paidAt = runtime().time().unscaledTime;
        UiSounds::play(&object(), &UiSounds::Purchase);
    } else {
        runtime().log().write("error: AdsGarage's object has no save store; the reward is not paid");
    }
    // Runs whether or not money was paid. The advert raising this event moves to previousAd, which
    // keeps it alive while its handler is still running.
    CreateAndLoadRewardedAd();
}

// Describes the current advert only. After a reward that is already the fresh one, so the text
// goes back to loading or ready. An empty key stands for a blank label while the advert is
// showing.
std::string AdsGarage::statusKey() const {
    if (!rewardedAd) return "garage.advert.none";
    switch (rewardedAd->state()) {
        case cr::ads::AdState::Idle:
        case cr::ads::AdState::Loading: return "garage.advert.loading";
        case cr::ads::AdState::Loaded: return "garage.advert.ready";
        // Watched or closed without the reward: no new advert until the garage opens again.
        case cr::ads::AdState::Shown: return "garage.advert.used";
        case cr::ads::AdState::Showing: return "";
        default: return "garage.advert.none";
    }
}

void AdsGarage::onFrame() {
    auto* label = Status ? Status->getComponent<cr::Text>() : nullptr;
    if (!label) return;
    // The paidAt >= 0 test keeps the initial -1 from passing as a reward: at time 1 the difference
    // would be 2, below the default 3 seconds. With a reward at time 10, the message shows until
    // just before 13.
    const bool justPaid = paidAt >= 0 && runtime().time().unscaledTime - paidAt < paidSeconds;
    if (justPaid) {
        label->setText(cr::localText(runtime(), "garage.advert.paid", {{"amount", std::to_string(lastPaid)}}));
        return;
    }
    const std::string key = statusKey();
    // The empty key is turned into empty text here instead of being looked up in the text table.
    label->setText(key.empty() ? std::string() : cr::localText(runtime(), key));
}

// Only logs: closing early requests no advert, so the used one stays current and statusKey keeps
// reporting it.
void AdsGarage::HandleRewardedAdClosed(cr::ads::Ad&, const cr::ads::AdEventArgs&) {
    runtime().log().write("HandleRewardedAdClosed event received");
}

// The advert pointer is exposed as the name of its state, or "none" when there is no advert. The
// "status" property is worked out from statusKey on each read, so it does not reflect the
// temporary paid message on the label.
void AdsGarage::describe(cr::Registry& registry) {
    registry.add<AdsGarage>("AdsGarage")
        .property<std::string>(
            "rewardedAd",
            [](const AdsGarage& a) { return a.rewardedAd ? cr::ads::adStateName(a.rewardedAd->state()) : "none"; },
            nullptr)
        .field("Ads_test", &AdsGarage::Ads_test)
        .field("Status", &AdsGarage::Status)
        .field("paidSeconds", &AdsGarage::paidSeconds)
        .property<std::string>("status", [](const AdsGarage& a) { return a.statusKey(); }, nullptr)
        .readOnly("adUnitId", &AdsGarage::adUnitId)
        .op("UserChoseToWatchAd", &AdsGarage::UserChoseToWatchAd)
        .op("CreateAndLoadRewardedAd", &AdsGarage::CreateAndLoadRewardedAd);
}

}  // namespace game
