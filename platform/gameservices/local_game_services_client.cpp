/*
 * Answers sign-in, achievement and saved-game requests by queueing a closure for each reply and
 * running the queue from pump(). Set-up goes initialize, activate, authenticate; a sign-in then
 * waits in signIns_ until its due time, when signedIn_ may turn true and its handler is posted to
 * events_. That flag gates progress reports, the achievements screen and the saved-game client,
 * which posts its own work into the same queue. Settings and unlocked ids load on first use, so
 * code goes through settings() and loadUnlocked() before touching them.
 */
#include "platform/gameservices/local_game_services_client.h"

#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/asset_source.h"
#include "platform/gameservices/achievements_panel.h"
#include "platform/file_text.h"
#include "platform/gameservices/local_saved_game_client.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace cr::gameservices {
namespace {

constexpr double kTimeSlack = 1e-9;  // summed frame lengths fall a hair short of round figures
const std::string kPrefix = "game services: ";

// Default stream formatting keeps six significant digits and drops trailing zeros: 100.0 gives
// "100" and 33.333333 gives "33.3333".
std::string decimal(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// The environment variable is read together with the file, once; changing it later has no effect
// on this client.
const GameServicesSettings& LocalGameServicesClient::settings() {
    if (!settings_)
        settings_ = loadGameServicesSettings(runtime_.assets().read(kGameServicesSettingsFile),
                                             std::getenv(kGameServicesVariable), runtime_.log());
    return *settings_;
}

double LocalGameServicesClient::now() const { return runtime_.time().unscaledTime; }

void LocalGameServicesClient::debugLog(const std::string& line) {
    if (debug_) runtime_.log().write(kPrefix + line);
}

void LocalGameServicesClient::initialize(const ClientConfiguration& config) {
    config_ = config;
    // Loading now puts the file read and any messages about it at set-up instead of at the first
    // sign-in.
    settings();
    debugLog(std::string("initialised, saved games ") + (config.savedGames ? "on" : "off"));
}

void LocalGameServicesClient::activate() {
    if (!config_) {
        runtime_.log().write(kPrefix + "activate needs an initialised client; ignored");
        return;
    }
    active_ = true;
    debugLog("active");
}

void LocalGameServicesClient::authenticate(std::function<void(bool)> done) {
    if (!active_) {
        runtime_.log().write(kPrefix + "sign-in asked for before the client was initialised and activated");
        // Even a refusal goes through the queue, so the handler never runs inside the caller's own
        // call.
        post([done = std::move(done)] {
            if (done) done(false);
        });
        return;
    }
    debugLog("sign-in started");
    // Each request keeps its own due time: asked at 12.0 with a delay of 1.0, it is due at 13.0.
    signIns_.push_back({now() + settings().signInDelaySeconds, std::move(done)});
}

std::shared_ptr<SavedGameClient> LocalGameServicesClient::savedGameClient() {
    if (!signedIn_ || !config_ || !config_->savedGames) return nullptr;
    if (!savedGames_) savedGames_ = std::make_shared<LocalSavedGameClient>(*this, runtime_.config().dataDir / "cloud");
    return savedGames_;
}

// The pointer leads into settings_, which is loaded once and not replaced, so it stays good while
// the client lives.
const AchievementInfo* LocalGameServicesClient::achievement(const std::string& id) {
    for (const auto& a : settings().achievements)
        if (a.id == id) return &a;
    return nullptr;
}

void LocalGameServicesClient::loadUnlocked() {
    if (unlocked_) return;
    // The set exists before anything can fail, so the early returns below leave it empty but
    // usable, and the load is not tried again.
    unlocked_.emplace();
    auto& prefs = runtime_.prefs();
    if (!prefs.has(kAchievementsKey)) return;
    nlohmann::json j;
    if (parseJsonText(prefs.get(kAchievementsKey), j) || !j.is_array()) {
        runtime_.log().write(kPrefix + "the stored achievements (\"" + kAchievementsKey +
                             "\") are not a list of ids; starting with none unlocked");
        return;
    }
    // Entries that are not strings are skipped: ["a", 5, "b"] loads a and b.
    for (const auto& id : j)
        if (id.is_string()) unlocked_->insert(id.get<std::string>());
}

// Needs loadUnlocked() to have run, since it dereferences unlocked_ and rewrites the whole list.
void LocalGameServicesClient::storeUnlocked() {
    nlohmann::json j = nlohmann::json::array();
    for (const auto& id : *unlocked_) j.push_back(id);
    runtime_.prefs().set(kAchievementsKey, j.dump());
}

// Answers from the stored set alone, so it works before sign-in too.
bool LocalGameServicesClient::isUnlocked(const std::string& id) {
    loadUnlocked();
    return unlocked_->contains(id);
}

void LocalGameServicesClient::reportProgress(const std::string& id, double progress, std::function<void(bool)> done) {
    bool taken = false;
    if (!signedIn_) {
        runtime_.log().write(kPrefix + "achievement \"" + id + "\" not reported: the player is not signed in");
    } else if (!achievement(id)) {
        runtime_.log().write(kPrefix + "achievement \"" + id + "\" not reported: the game has no such achievement");
    } else {
        taken = true;
        loadUnlocked();
        const bool complete = progress >= 100;
        // insert() reports true only for a new id, so repeating 100 does not write the preferences
        // again. Progress below 100 is logged but not kept.
        if (complete && unlocked_->insert(id).second) storeUnlocked();
        runtime_.log().write(kPrefix + "achievement \"" + id + "\" progress " + decimal(progress) + " reported" +
                             (complete ? " (unlocked)" : ""));
    }
    if (done) post([done = std::move(done), taken] { done(taken); });
}

void LocalGameServicesClient::showAchievementsUI() {
    if (!signedIn_) {
        runtime_.log().write(kPrefix + "the achievements screen needs a signed-in player");
        return;
    }
    if (screen_) return;
    Scene* scene = Runtime::of(runtime_).activeScene();
    if (!scene) return;
    GameObject* screen = instantiateTemplate(*scene, TemplateName{kPanelTemplate}, {0, 0, 0});
    if (!screen) return;
    // Stored before the panel is looked up, so the object counts as the open screen even if the
    // template has no panel.
    screen_ = screen->ref();
    auto* panel = screen->getComponent<AchievementsPanel>();
    if (!panel) {
        runtime_.log().write(kPrefix + "the template \"" + kPanelTemplate + "\" has no AchievementsPanel");
        return;
    }
    loadUnlocked();
    // Rows show the state at opening; reportProgress() does not update a screen already up.
    for (const auto& a : settings().achievements) panel->addRow(a, unlocked_->contains(a.id));
}

void LocalGameServicesClient::post(std::function<void()> event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    // Set under the lock so the flag agrees with events_; the release pairs with the acquire loads
    // in pump() and pumpWaiting().
    posted_.store(true, std::memory_order_release);
}

void LocalGameServicesClient::pump() {
    // Most frames: no sign-in waits and nothing was posted, so nothing is looked up and nothing locked;
    // the work, when there is some, is a call of its own, so such a frame costs a few tests.
    if (settings_ && signIns_.empty() && !posted_.load(std::memory_order_acquire)) return;
    pumpWaiting();
}

void LocalGameServicesClient::pumpWaiting() {
    if (!settings_) settings();  // read on the first frame, even if nothing ever asks
    // Sign-ins go first, so the handlers they post run in this same pump.
    if (!signIns_.empty()) answerSignIns(settings_->offline);
    if (!posted_.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        // Swapping the batch out lets handlers call post() without locking mutex_ twice; what they
        // add lands in events_ for the next pump.
        ready.swap(events_);
        posted_.store(false, std::memory_order_relaxed);
    }
    for (auto& event : ready) event();
}

void LocalGameServicesClient::answerSignIns(bool offline) {
    const double t = now();
    std::erase_if(signIns_, [&](PendingSignIn& s) {
        // With due at 1.0, a clock of 0.9999999999 plus the slack already passes, instead of
        // waiting one more frame.
        if (t + kTimeSlack < s.due) return false;
        const bool success = !offline;
        // The answer changes the state at once; a later failed sign-in leaves an earlier success standing.
        if (success) signedIn_ = true;
        debugLog(success ? "signed in" : "sign-in failed: the service cannot be reached");
        // Posting instead of calling matters here: a handler that called authenticate() would grow
        // signIns_ while erase_if is walking it.
        post([done = std::move(s.done), success] {
            if (done) done(success);
        });
        return true;
    });
}

}  // namespace cr::gameservices
