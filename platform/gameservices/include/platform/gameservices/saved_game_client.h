#pragma once
// SavedGameClient: the saved games of the signed-in player, as the game service serves them (the desktop's
// are files: local_saved_game_client.h). Every handler runs from the service's frame pump, never inside the call.
#include <functional>
#include <string>

#include "platform/gameservices/game_services_types.h"

namespace cr::gameservices {

class SavedGameClient {
public:
    using OpenHandler = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
    using ReadHandler = std::function<void(SavedGameRequestStatus, const Bytes&)>;
    virtual ~SavedGameClient() = default;

    // Opens the saved game of that name, resolving any conflict between copies by the strategy.
    virtual void openWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                                     ConflictResolutionStrategy strategy, OpenHandler done) = 0;
    virtual void readBinaryData(const SavedGameMetadata& game, ReadHandler done) = 0;
};

}  // namespace cr::gameservices
