#pragma once
// SavedGameClient: the saved games of the signed-in player. Each saved game is a file
// DATA_DIR/cloud/NAME.bin; a name that was never written opens as an empty game and reads as no bytes.
// Names are 1 to 100 letters, digits, '-', '_' or '.', not starting with '.'; others are bad input.
// Every handler runs from the client's frame pump, never inside the call.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/gameservices/game_services_types.h"

namespace cr::gameservices {

class GameServicesClient;

class SavedGameClient {
public:
    using OpenHandler = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
    using ReadHandler = std::function<void(SavedGameRequestStatus, const Bytes&)>;

    SavedGameClient(GameServicesClient& client, std::filesystem::path folder)
        : client_(client), folder_(std::move(folder)) {}

    // There is one copy of each saved game here, so no conflict ever arises; source and strategy are taken
    // for the shape of the call.
    void openWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                             ConflictResolutionStrategy strategy, OpenHandler done);
    void readBinaryData(const SavedGameMetadata& game, ReadHandler done);

    static bool validName(const std::string& filename);
    std::filesystem::path fileOf(const std::string& filename) const { return folder_ / (filename + ".bin"); }

private:
    GameServicesClient& client_;
    std::filesystem::path folder_;
};

}  // namespace cr::gameservices
