#pragma once
// LocalSavedGameClient: the desktop's saved games of the signed-in player. Each saved game is a file
// DATA_DIR/cloud/NAME.bin; a name that was never written opens as an empty game and reads as no bytes.
// Names are 1 to 100 letters, digits, '-', '_' or '.', not starting with '.'; others are bad input.
// Every handler runs from the client's frame pump, never inside the call.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/gameservices/game_services_types.h"
#include "platform/gameservices/saved_game_client.h"

namespace cr::gameservices {

class LocalGameServicesClient;

class LocalSavedGameClient final : public SavedGameClient {
public:
    LocalSavedGameClient(LocalGameServicesClient& client, std::filesystem::path folder)
        : client_(client), folder_(std::move(folder)) {}

    // There is one copy of each saved game here, so no conflict ever arises; source and strategy are taken
    // for the shape of the call.
    void openWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                             ConflictResolutionStrategy strategy, OpenHandler done) override;
    void readBinaryData(const SavedGameMetadata& game, ReadHandler done) override;

    static bool validName(const std::string& filename);
    std::filesystem::path fileOf(const std::string& filename) const { return folder_ / (filename + ".bin"); }

private:
    LocalGameServicesClient& client_;
    std::filesystem::path folder_;
};

}  // namespace cr::gameservices
