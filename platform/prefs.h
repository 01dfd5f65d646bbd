#pragma once
// The preferences store: strings by key, kept in one JSON file (an object of key -> string) that is replaced
// atomically on every change, so a crash or power cut leaves either the old file or the new one.
#include <filesystem>
#include <map>
#include <string>

#include "platform/log.h"

namespace cr {

class PrefsStore {
public:
    // Loads the file if it exists. A file that cannot be read is moved aside (".corrupt", ".corrupt.1", ...),
    // logged, and the store starts empty. The directory is created on first use if it is missing.
    PrefsStore(std::filesystem::path file, Log& log);

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    bool has(const std::string& key) const;
    std::string get(const std::string& key) const;  // "" for a missing key
    void set(const std::string& key, const std::string& value);
    void deleteAll();

    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    void moveAside(const std::string& reason);
    void persist();  // a failed write is logged and leaves the old file and the in-memory values as they are

    std::filesystem::path file_;
    Log& log_;
    std::map<std::string, std::string> values_;
};

}  // namespace cr
