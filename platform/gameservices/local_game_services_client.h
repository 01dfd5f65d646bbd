#pragma once
// LocalGameServicesClient: the desktop's game-service backend, the game's own service, one per run, with no network. It signs the player in,
// keeps achievements (unlocked ones persist in the preferences store under "GameServices.achievements"),
// shows an achievements screen (the template "achievements_panel") and serves saved games, whose bytes
// live in files under the data folder (DATA_DIR/cloud/NAME.bin).
//
// Sign-in answers signInDelaySeconds of unscaled time after it was asked for: success, unless the settings
// (assets/data/game_services.json, or CRATERRUN_GAME_SERVICES=offline) say the service is unreachable.
//
// Threading: every completion handler runs from pump() — once per frame, on the game thread, after the
// late systems — never inside the call that started the request. Handlers posted while others run wait
// for the next frame.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gameservices/game_services_client.h"
#include "platform/gameservices/game_services_settings.h"
#include "platform/gameservices/game_services_types.h"
#include "platform/ref.h"

namespace cr {
class Runtime;
}

namespace cr::gameservices {

class LocalSavedGameClient;

class LocalGameServicesClient final : public GameServicesClient {
public:
    static constexpr const char* kAchievementsKey = "GameServices.achievements";
    static constexpr const char* kPanelTemplate = "achievements_panel";

    explicit LocalGameServicesClient(Runtime& runtime) : runtime_(runtime) {}

    // Read the first time they are needed.
    const GameServicesSettings& settings() override;

    // --- set-up: initialise with a configuration, then make the service the active platform ---
    void initialize(const ClientConfiguration& config) override;
    void setDebugLogging(bool on) override { debug_ = on; }
    bool debugLogging() const override { return debug_; }
    void activate() override;
    bool active() const override { return active_; }

    // --- sign-in ---
    // Asks the local player to sign in; `done` gets the outcome from the frame loop. Asked before the client
    // was initialised and activated, it fails.
    void authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return signedIn_; }
    // The saved-games client: null unless saved games were enabled and the player is signed in.
    std::shared_ptr<SavedGameClient> savedGameClient() override;

    // --- achievements ---
    // Reports progress (0..100) of an achievement; 100 unlocks it. `done` (optional) gets whether the
    // report was taken: a signed-in player and a known achievement.
    void reportProgress(const std::string& id, double progress, std::function<void(bool)> done = {}) override;
    bool isUnlocked(const std::string& id) override;
    // Puts the achievements screen over the scene (signed-in players only; one at a time).
    void showAchievementsUI() override;
    GameObject* achievementsScreen() const override { return screen_.get(); }

    // Once per frame, on the game thread.
    void pump() override;

    // --- for LocalSavedGameClient ---
    void post(std::function<void()> event);
    Runtime& runtime() const { return runtime_; }
    void debugLog(const std::string& line);

private:
    void pumpWaiting();                // pump's work when anything waits
    void answerSignIns(bool offline);  // the sign-ins whose time has come
    struct PendingSignIn {
        double due = 0;
        std::function<void(bool)> done;
    };
    double now() const;
    void loadUnlocked();
    void storeUnlocked();
    const AchievementInfo* achievement(const std::string& id);

    Runtime& runtime_;
    std::optional<GameServicesSettings> settings_;
    std::optional<ClientConfiguration> config_;
    bool debug_ = false;
    bool active_ = false;
    bool signedIn_ = false;
    std::vector<PendingSignIn> signIns_;
    std::shared_ptr<LocalSavedGameClient> savedGames_;
    std::optional<std::set<std::string>> unlocked_;
    ObjectRef screen_;
    std::mutex mutex_;  // guards events_: a backend with a worker thread could post from it
    std::vector<std::function<void()>> events_;
    std::atomic<bool> posted_{false};  // events_ is not empty
};

}  // namespace cr::gameservices
