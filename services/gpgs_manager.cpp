/*
 * Wraps sign-in and cloud save reading in functions that keep their only state, the saved-game
 * client, in the runtime's shared storage. Initialize comes first, then Auth, whose success stores
 * the client that OpenSaveData and ReadSaveData need. Results come back through callbacks, and an
 * empty callback is accepted throughout.
 */
#include "services/gpgs_manager.h"

#include "platform/gameservices/game_services_client.h"
#include "platform/gameservices/saved_game_client.h"
#include "platform/game_context.h"

namespace game {
namespace {

namespace gs = cr::gameservices;

// GPGSManager's "static" fields, one set per run.
struct GPGSManagerState {
    // Null until an Auth succeeds; a later failed Auth leaves the stored client as it was.
    std::shared_ptr<gs::SavedGameClient> savedGameClient;
};

GPGSManagerState& state(cr::GameContext& runtime) { return runtime.shared<GPGSManagerState>(); }

}  // namespace

// Saved games are enabled in the configuration before the client is activated, since the save
// functions below rely on that feature.
void GPGSManager::Initialize(cr::GameContext& runtime, bool debug) {
    auto& client = gs::gameServicesClient(runtime);
    const gs::ClientConfiguration config = gs::ClientConfigurationBuilder().EnableSavedGames().Build();
    client.initialize(config);
    client.setDebugLogging(debug);
    client.activate();
}

// The client is stored before onAuth runs, so onAuth can open a save straight away. The runtime is
// captured by reference and must outlive the sign-in.
void GPGSManager::Auth(cr::GameContext& runtime, std::function<void(bool)> onAuth) {
    gs::gameServicesClient(runtime).authenticate([&runtime, onAuth = std::move(onAuth)](bool success) {
        if (success) state(runtime).savedGameClient = gs::gameServicesClient(runtime).savedGameClient();
        if (onAuth) onAuth(success);
    });
}

bool GPGSManager::IsAuthenticated(cr::GameContext& runtime) { return gs::gameServicesClient(runtime).isAuthenticated(); }

std::shared_ptr<gs::SavedGameClient> GPGSManager::savedGameClient(cr::GameContext& runtime) {
    return state(runtime).savedGameClient;
}

void GPGSManager::OpenSaveData(cr::GameContext& runtime, const std::string& fileName,
                               std::function<void(Status, const Metadata*)> onDataOpen) {
    auto saved = state(runtime).savedGameClient;
    // Being signed in is not enough: the client is stored only by Auth's own callback, so both are
    // checked.
    if (!IsAuthenticated(runtime) || !saved) {
        if (onDataOpen) onDataOpen(Status::AuthenticationError, nullptr);
        return;
    }
    saved->openWithAutomaticConflictResolution(
        fileName, gs::DataSource::ReadCacheOrNetwork, gs::ConflictResolutionStrategy::UseLongestPlaytime,
        [onDataOpen = std::move(onDataOpen)](Status status, const Metadata& metadata) {
            // The pointer refers to the callback's own parameter, so onDataOpen must not keep it
            // after returning.
            if (onDataOpen) onDataOpen(status, &metadata);
        });
}

void GPGSManager::ReadSaveData(cr::GameContext& runtime, const std::string& fileName,
                               std::function<void(Status, const Bytes&)> onDataRead) {
    // Checked here as well as in OpenSaveData, because an authentication error arriving through
    // the open step would be dropped by the lambda below and never reach onDataRead.
    if (!IsAuthenticated(runtime)) {
        if (onDataRead) onDataRead(Status::AuthenticationError, Bytes{});
        return;
    }
    OpenSaveData(runtime, fileName, [&runtime, onDataRead = std::move(onDataRead)](Status status, const Metadata* game) {
        if (status != Status::Success || !game) return;  // a failed open ends the read silently
        // Fetched again because the open may complete later, when the stored client could have
        // changed.
        auto saved = state(runtime).savedGameClient;
        if (!saved) return;
        saved->readBinaryData(*game, [onDataRead](Status readStatus, const Bytes& bytes) {
            if (onDataRead) onDataRead(readStatus, bytes);
        });
    });
}

}  // namespace game
