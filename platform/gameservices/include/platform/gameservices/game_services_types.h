#pragma once
// What the game-service client hands back: request statuses, saved-game metadata and the choices a
// saved-game open takes.
#include <cstdint>
#include <string>
#include <vector>

namespace cr::gameservices {

// Status of a saved-game request.
enum class SavedGameRequestStatus { Success, TimeoutError, InternalError, AuthenticationError, BadInputError };
const char* statusName(SavedGameRequestStatus status);

// Where an open reads from: the local copy when there is one, or always the service.
enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };

// Which version wins when the local and the service copy of a saved game disagree.
enum class ConflictResolutionStrategy { UseLongestPlaytime, UseOriginal, UseUnmerged, UseMostRecentlySaved };

struct SavedGameMetadata {
    std::string filename;
    bool isOpen = false;
    uint64_t lengthBytes = 0;
    double totalTimePlayedSeconds = 0;
};

using Bytes = std::vector<uint8_t>;

// Built with saved games on or off; nothing else is configurable.
struct ClientConfiguration {
    bool savedGames = false;
};

class ClientConfigurationBuilder {
public:
    ClientConfigurationBuilder& EnableSavedGames() {
        config_.savedGames = true;
        return *this;
    }
    ClientConfiguration Build() const { return config_; }

private:
    ClientConfiguration config_;
};

}  // namespace cr::gameservices
