#pragma once
// GPGSManager: sign-in and saved games on the game service. It has no instances; its state (the
// saved-games client after a sign-in) lives in the run's shared state, so it outlives every scene but
// belongs to one run. All handlers are called on the game thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/gameservices/game_services_types.h"

namespace cr {
class GameContext;
}
namespace cr::gameservices {
class SavedGameClient;
}

namespace game {

class GPGSManager {
public:
    using Status = cr::gameservices::SavedGameRequestStatus;
    using Metadata = cr::gameservices::SavedGameMetadata;
    using Bytes = cr::gameservices::Bytes;

    static constexpr const char* DEFAULT_SAVE_NAME = "Save";

    GPGSManager() = delete;

    static void Initialize(cr::GameContext& runtime, bool debug);
    static void Auth(cr::GameContext& runtime, std::function<void(bool)> onAuth);
    static bool IsAuthenticated(cr::GameContext& runtime);
    static void OpenSaveData(cr::GameContext& runtime, const std::string& fileName,
                             std::function<void(Status, const Metadata*)> onDataOpen);
    static void ReadSaveData(cr::GameContext& runtime, const std::string& fileName,
                             std::function<void(Status, const Bytes&)> onDataRead);

    // The run's saved-games client; empty before the first successful sign-in.
    static std::shared_ptr<cr::gameservices::SavedGameClient> savedGameClient(cr::GameContext& runtime);
};

}  // namespace game
