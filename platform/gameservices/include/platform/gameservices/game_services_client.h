#pragma once
// GameServicesClient: what the game asks of a game service, one per run: sign-in, achievements and their
// screen, saved games. The desktop's backend is the game's own service (local_game_services_client.h);
// which backend a build uses is chosen in platform/backends.h.
//
// Threading: every completion handler runs from pump() — once per frame, on the game thread, after the
// late systems — never inside the call that started the request.
#include <functional>
#include <memory>
#include <string>

#include "platform/gameservices/game_services_settings.h"
#include "platform/gameservices/game_services_types.h"

namespace cr {
class GameObject;
class GameContext;
}  // namespace cr

namespace cr::gameservices {

class SavedGameClient;

class GameServicesClient {
public:
    GameServicesClient() = default;
    GameServicesClient(const GameServicesClient&) = delete;
    GameServicesClient& operator=(const GameServicesClient&) = delete;
    virtual ~GameServicesClient() = default;

    // Achievements and service settings (assets/data/game_services.json), read the first time they are needed.
    virtual const GameServicesSettings& settings() = 0;

    // --- set-up: initialise with a configuration, then make the service the active platform ---
    virtual void initialize(const ClientConfiguration& config) = 0;
    virtual void setDebugLogging(bool on) = 0;
    virtual bool debugLogging() const = 0;
    virtual void activate() = 0;
    virtual bool active() const = 0;

    // --- sign-in ---
    // Asks the local player to sign in; `done` gets the outcome from the frame loop. Asked before the client
    // was initialised and activated, it fails.
    virtual void authenticate(std::function<void(bool)> done) = 0;
    virtual bool isAuthenticated() const = 0;
    // The saved-games client: null unless saved games were enabled and the player is signed in.
    virtual std::shared_ptr<SavedGameClient> savedGameClient() = 0;

    // --- achievements ---
    // Reports progress (0..100) of an achievement; 100 unlocks it. `done` (optional) gets whether the
    // report was taken: a signed-in player and a known achievement.
    virtual void reportProgress(const std::string& id, double progress, std::function<void(bool)> done = {}) = 0;
    virtual bool isUnlocked(const std::string& id) = 0;
    // Puts the achievements screen over the scene (signed-in players only; one at a time).
    virtual void showAchievementsUI() = 0;
    virtual GameObject* achievementsScreen() const = 0;

    // Once per frame, on the game thread.
    virtual void pump() = 0;
};

// The run's client, made on first use by the build's backend (platform/backends.h).
GameServicesClient& gameServicesClient(GameContext& runtime);

}  // namespace cr::gameservices
