/*
 * Serves saved games from files by posting each open or read to the owning
 * LocalGameServicesClient, so the file work and the handler both run from its pump. Sign-in state
 * and name are checked when the queued closure runs, not when the request is made. An open yields
 * metadata that the caller hands back to a read, which checks it again because it is a plain
 * struct anyone can fill in.
 */
#include "platform/gameservices/local_saved_game_client.h"

#include <fstream>
#include <iterator>

#include "platform/file_text.h"
#include "platform/gameservices/local_game_services_client.h"

namespace cr::gameservices {

const char* statusName(SavedGameRequestStatus status) {
    switch (status) {
        case SavedGameRequestStatus::Success: return "success";
        case SavedGameRequestStatus::TimeoutError: return "timeout error";
        case SavedGameRequestStatus::InternalError: return "internal error";
        case SavedGameRequestStatus::AuthenticationError: return "authentication error";
        case SavedGameRequestStatus::BadInputError: return "bad input error";
    }
    // Reached only by a value outside the enumerators.
    return "internal error";
}

// Without separators or a leading dot, a name cannot leave the folder: "slot-1" passes, "../x" and
// "a/b" fail.
bool LocalSavedGameClient::validName(const std::string& filename) {
    if (filename.empty() || filename.size() > 100 || filename.front() == '.') return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (char c : filename)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
    return true;
}

void LocalSavedGameClient::openWithAutomaticConflictResolution(const std::string& filename, DataSource,
                                                          ConflictResolutionStrategy, OpenHandler done) {
    client_.debugLog("open saved game \"" + filename + "\"");
    // The name is copied, since the caller's string may be gone by the time the closure runs.
    client_.post([this, filename, done = std::move(done)] {
        SavedGameMetadata meta;
        meta.filename = filename;
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        if (!client_.isAuthenticated()) {
            status = SavedGameRequestStatus::AuthenticationError;
        } else if (!validName(filename)) {
            status = SavedGameRequestStatus::BadInputError;
        } else {
            std::error_code ec;
            const auto size = std::filesystem::file_size(fileOf(filename), ec);
            // A file whose size cannot be read, such as one never written, counts as length 0 and
            // the open still succeeds.
            meta.lengthBytes = ec ? 0 : size;
            meta.isOpen = true;
        }
        if (done) done(status, meta);
    });
}

void LocalSavedGameClient::readBinaryData(const SavedGameMetadata& game, ReadHandler done) {
    client_.debugLog("read saved game \"" + game.filename + "\"");
    client_.post([this, game, done = std::move(done)] {
        Bytes bytes;
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        if (!client_.isAuthenticated()) {
            status = SavedGameRequestStatus::AuthenticationError;
        } else if (!game.isOpen || !validName(game.filename)) {
            status = SavedGameRequestStatus::BadInputError;
        } else {
            const auto file = fileOf(game.filename);
            std::error_code ec;
            // A missing file leaves the status at Success with no bytes; only a file that exists
            // but cannot be read gives InternalError.
            if (std::filesystem::exists(file, ec)) {
                const FileText read = readRegularFile(file);
                if (read.text)
                    bytes.assign(read.text->begin(), read.text->end());
                else
                    status = SavedGameRequestStatus::InternalError;
                if (status != SavedGameRequestStatus::Success) bytes.clear();
            }
        }
        if (status != SavedGameRequestStatus::Success)
            client_.debugLog("read of \"" + game.filename + "\" ended with " + statusName(status));
        // The handler hears of failures too, with empty bytes.
        if (done) done(status, bytes);
    });
}

}  // namespace cr::gameservices
