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
    // Loads the file if it exists. Temporary files left by an interrupted save are removed first.
    // - A file that is not valid JSON (or not an object) is moved aside (".corrupt", ".corrupt.1", ...), logged,
    //   and the store starts empty.
    // - A key whose value is not a string is kept in a new aside copy of its own; every other key is loaded.
    // - A file that cannot be opened (no permission), or something other than a regular file (a FIFO, a
    //   directory), is logged and left alone: the store runs on defaults and never writes over it.
    // Only the newest kKeptAsideCopies aside copies are kept. The directory is created on first save if missing.
    PrefsStore(std::filesystem::path file, Log& log);

    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    bool has(const std::string& key) const;
    std::string get(const std::string& key) const;  // "" for a missing key
    void set(const std::string& key, const std::string& value);
    void erase(const std::string& key);
    void deleteAll();

    const std::filesystem::path& file() const { return file_; }
    // True when the file found at start-up is left as it is and nothing is saved.
    bool detached() const { return detached_; }

    static constexpr std::size_t kKeptAsideCopies = 5;

private:
    void sweepTempFiles();
    void load();
    void leaveAlone(const std::string& reason);
    void moveAside(const std::string& reason);
    bool keepAside(const std::string& text, const std::string& reason);  // false: could not, store detached
    void trimAsideCopies();
    void persist();  // a failed write is logged and leaves the old file and the in-memory values as they are

    std::filesystem::path file_;
    Log& log_;
    std::map<std::string, std::string> values_;
    bool detached_ = false;
    bool warnedDetached_ = false;
};

}  // namespace cr
