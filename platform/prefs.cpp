/*
 * Keeps string preferences in a map and mirrors them to a JSON file. Construction clears stray
 * temporary files and then loads; a later change rewrites the whole file through a temporary file
 * and a rename. A file that cannot be parsed is moved aside, and values that are not strings are
 * copied aside, before a save could overwrite them. If that fails, the store detaches: it works in
 * memory and leaves the file alone.
 */
#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/file_text.h"
#include "platform/os.h"

namespace cr {
namespace {

namespace fs = std::filesystem;

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Owns one file descriptor. Copying is deleted because two owners would close the same number
// twice, and by the second time it could belong to another file.
class UniqueFd {
public:
    // Accepts the negative result of a failed open; the caller tests get(), and the destructor
    // skips it.
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now so that a failing close (delayed write error) can be reported.
    int close() {
        const int result = ::close(fd_);
        // Cleared even when the close failed, so that the destructor does not close the number
        // again.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Removes the temporary file unless it was renamed into place.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    ~TempFileGuard() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    // An empty path tells the destructor that there is nothing to remove.
    void release() { path_.clear(); }

private:
    std::string path_;
};

// A bare file name has an empty parent path, which cannot be opened or listed, so "." takes its
// place.
fs::path directoryOf(const fs::path& file) {
    const fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// Makes a finished rename durable. Returns an error description, or nothing on success.
std::optional<std::string> syncDirectory(const fs::path& directory) {
    UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return "opening the directory failed: " + errnoText(errno);
    if (::fsync(dir.get()) != 0) return "fsync of the directory failed: " + errnoText(errno);
    return std::nullopt;
}

// Temporary file beside the target, full write, fsync, rename over the target. The caller then syncs the
// directory. Returns an error description, or nothing on success. On failure the old file is untouched.
std::optional<std::string> writeFileAtomically(const fs::path& file, std::string_view text) {
    const fs::path directory = directoryOf(file);
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) return "creating the directory " + directory.string() + " failed: " + ec.message();

    // The file sits beside the target because a rename cannot cross file systems. mkostemp writes
    // the real name over the six X characters, so tempName holds it afterwards.
    std::string tempName = (directory / (file.filename().string() + ".tmp-XXXXXX")).string();
    UniqueFd out(::mkostemp(tempName.data(), O_CLOEXEC));
    if (out.get() < 0) return "creating a temporary file in " + directory.string() + " failed: " + errnoText(errno);
    // Set up once the file exists. On an early return the guard is destroyed before out, so the
    // file is unlinked while still open, which POSIX allows.
    TempFileGuard guard(tempName);

    // A write may take fewer bytes than it was given: if 4 of 10 are taken, the next round sends
    // the other 6 from offset 4. An interrupted write is tried again.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return "writing " + tempName + " failed: " + errnoText(errno);
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename. Otherwise a power cut could leave the real
    // name pointing at an incomplete file.
    if (::fsync(out.get()) != 0) return "fsync of " + tempName + " failed: " + errnoText(errno);
    // Closed before the rename, so that a late write error still leaves the old file in place.
    if (out.close() != 0) return "closing " + tempName + " failed: " + errnoText(errno);
    if (::rename(tempName.c_str(), file.c_str()) != 0)
        return "renaming " + tempName + " over the old file failed: " + errnoText(errno);
    // The temporary name is gone after the rename, so there is nothing left to unlink.
    guard.release();
    return std::nullopt;
}

// Taken means that the name is in use and the caller should try the next number; Failed ends the
// attempt.
enum class AsideResult { Moved, Taken, Failed };

// Renames without ever replacing an existing file, so an earlier aside copy is never lost.
AsideResult renameNoReplace(const fs::path& from, const fs::path& to, int& error) {
    error = renameWithoutReplacing(from, to);
    if (error == 0) return AsideResult::Moved;
    return error == EEXIST ? AsideResult::Taken : AsideResult::Failed;
}

// Aside copies are prefs.json.corrupt (number 0), prefs.json.corrupt.1, ...; the highest number is the newest.
std::optional<int> asideNumber(const std::string& name, const std::string& base) {
    const std::string stem = base + ".corrupt";
    if (name == stem) return 0;
    // Needs at least one character after "prefs.json.corrupt.", so the bare stem with a dot is not
    // a copy.
    if (name.size() <= stem.size() + 1 || name.compare(0, stem.size() + 1, stem + ".") != 0) return std::nullopt;
    int n = 0;
    const char* first = name.data() + stem.size() + 1;
    const char* last = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(first, last, n);
    // The whole rest must be a number: "3a" stops at the a and is refused. Zero is refused too,
    // since number 0 is the name without a suffix.
    if (ec != std::errc() || ptr != last || n <= 0) return std::nullopt;
    return n;
}

// Sorted upwards, so back() is the newest copy. If listing the directory fails, the numbers found
// so far are returned, perhaps none.
std::vector<int> asideNumbers(const fs::path& file) {
    std::vector<int> numbers;
    std::error_code ec;
    for (fs::directory_iterator it(directoryOf(file), ec), end; !ec && it != end; it.increment(ec))
        if (auto n = asideNumber(it->path().filename().string(), file.filename().string())) numbers.push_back(*n);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The reverse of asideNumber(): 0 gives prefs.json.corrupt and 2 gives prefs.json.corrupt.2.
fs::path asidePath(const fs::path& file, int n) {
    fs::path aside = file;
    aside += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
    return aside;
}

// Writes a new file that must not exist yet (O_EXCL): an earlier aside copy is never replaced.
AsideResult createNew(const fs::path& to, std::string_view text, int& error) {
    // Mode 0600 limits the copy to its owner, the same mode that mkostemp gives the main file.
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        error = errno;
        return error == EEXIST ? AsideResult::Taken : AsideResult::Failed;
    }
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before the unlink, which may change errno.
            error = errno;
            ::unlink(to.c_str());
            return AsideResult::Failed;
        }
        done += static_cast<std::size_t>(n);
    }
    // If the fsync fails, the close here is skipped and the destructor does it. Either way the
    // incomplete copy is removed, so it cannot pass for a good one.
    if (::fsync(out.get()) != 0 || out.close() != 0) {
        error = errno;
        ::unlink(to.c_str());
        return AsideResult::Failed;
    }
    return AsideResult::Moved;
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) {
    sweepTempFiles();
    load();
}

bool PrefsStore::has(const std::string& key) const { return values_.count(key) != 0; }

// A missing key and a stored empty string both give ""; has() tells them apart.
std::string PrefsStore::get(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
}

// Saves on every call, even when the value is the same as before.
void PrefsStore::set(const std::string& key, const std::string& value) {
    values_[key] = value;
    persist();
}

void PrefsStore::erase(const std::string& key) {
    // Erasing a key that is not there writes nothing.
    if (values_.erase(key) != 0) persist();
}

// The file is not deleted but rewritten as an empty object.
void PrefsStore::deleteAll() {
    values_.clear();
    persist();
}

// A save killed between creating its temporary file and renaming it leaves the file behind.
void PrefsStore::sweepTempFiles() {
    const std::string prefix = file_.filename().string() + ".tmp-";
    std::error_code ec;
    // Paths are collected first and removed afterwards, so the directory does not change while it
    // is being listed.
    std::vector<fs::path> stray;
    for (fs::directory_iterator it(directoryOf(file_), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // The 6 stands for the characters mkostemp fills in: prefs.json.tmp-a1B2c3 matches and
        // prefs.json.tmp-old does not. symlink_status() does not follow links, so a link is left
        // alone.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            it->symlink_status(typeError).type() == fs::file_type::regular)
            stray.push_back(it->path());
    }
    for (const auto& path : stray) {
        std::error_code removeError;
        fs::remove(path, removeError);
    }
}

void PrefsStore::leaveAlone(const std::string& reason) {
    // From here on persist() returns before it touches the file.
    detached_ = true;
    log_.write("prefs: " + file_.string() + " " + reason +
               "; running on defaults and leaving it as it is (nothing will be saved this session)");
}

void PrefsStore::load() {
    const FileText read = readRegularFile(file_);
    if (!read.text) {
        if (read.errorNumber == ENOENT || read.errorNumber == ENOTDIR) return;  // first start: nothing stored yet
        // Any other read error may hide a good file, so the store detaches and does not let a save
        // replace it.
        return leaveAlone("cannot be read (" + read.error + ")");
    }

    nlohmann::json parsed;
    if (auto problem = parseJsonText(*read.text, parsed)) return moveAside("it is " + *problem);
    if (!parsed.is_object()) return moveAside(std::string("it holds a JSON ") + parsed.type_name() + ", not an object");

    // Values are gathered in a local map and reach values_ only at the end, so the store stays
    // empty when the unreadable keys could not be kept.
    std::map<std::string, std::string> values;
    nlohmann::json unreadable = nlohmann::json::object();
    std::string names;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (it.value().is_string()) {
            values.emplace(it.key(), it.value().get<std::string>());
            continue;
        }
        // The value is moved out, which leaves null behind, so the type name below is read from
        // the new place.
        unreadable[it.key()] = std::move(it.value());
        names += (names.empty() ? "\"" : ", \"") + it.key() + "\" (JSON " + unreadable[it.key()].type_name() + ")";
    }
    if (!unreadable.empty()) {
        const std::string text =
            unreadable.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
        // This must happen before any save, because a save writes just the string values and would
        // drop these keys.
        if (!keepAside(text, "the value of " + names + " is not a string")) return;
    }
    values_ = std::move(values);
}

// Returns true when the keys are in a copy on disk and loading may go on, and false after
// detaching the store.
bool PrefsStore::keepAside(const std::string& text, const std::string& reason) {
    const std::string what = "prefs: " + file_.string() + ": " + reason;
    const std::vector<int> taken = asideNumbers(file_);
    // A start that ended before its first save finds the same keys again: they are kept once.
    if (!taken.empty()) {
        const FileText newest = readRegularFile(asidePath(file_, taken.back()));
        if (newest.text && *newest.text == text) {
            log_.write(what + "; those keys are already kept in " + asidePath(file_, taken.back()).string() +
                       " and the others are loaded");
            return true;
        }
    }
    // Starts one past the highest number, so the newest copy has the highest: with 1 and 3 present
    // it tries 4 and leaves the gap. The limit of 100 ends the search if names keep turning out to
    // be taken.
    for (int n = taken.empty() ? 0 : taken.back() + 1, tries = 0; tries < 100; ++n, ++tries) {
        const fs::path aside = asidePath(file_, n);
        int error = 0;
        switch (createNew(aside, text, error)) {
            case AsideResult::Moved:
                syncDirectory(directoryOf(file_));
                log_.write(what + "; those keys are kept in " + aside.string() + " and the others are loaded");
                trimAsideCopies();
                return true;
            case AsideResult::Taken:
                // This continues the for loop, not the switch, and so goes on to the next number.
                continue;
            case AsideResult::Failed:
                leaveAlone("has keys that cannot be read (" + reason + "), and keeping them in " + aside.string() +
                           " failed (" + errnoText(error) + ")");
                return false;
        }
    }
    leaveAlone("has keys that cannot be read (" + reason + "), and no free name was found to keep them aside");
    return false;
}

// Moves the whole file, so the next save creates a new one. If it cannot be moved, the store
// detaches and the file stays.
void PrefsStore::moveAside(const std::string& reason) {
    const std::string what = "prefs: " + file_.string() + " is unusable (" + reason + ")";
    const std::vector<int> taken = asideNumbers(file_);
    for (int n = taken.empty() ? 0 : taken.back() + 1, tries = 0; tries < 100; ++n, ++tries) {
        const fs::path aside = asidePath(file_, n);
        int error = 0;
        switch (renameNoReplace(file_, aside, error)) {
            case AsideResult::Moved:
                syncDirectory(directoryOf(file_));
                log_.write(what + "; moved it aside to " + aside.string() + " and started with empty preferences");
                // Runs after the move, so the new copy has the highest number and is counted among
                // the newest.
                trimAsideCopies();
                return;
            case AsideResult::Taken:
                continue;
            case AsideResult::Failed:
                leaveAlone("is unusable (" + reason + "), and moving it aside to " + aside.string() + " failed (" +
                           errnoText(error) + ")");
                return;
        }
    }
    leaveAlone("is unusable (" + reason + "), and no free name was found to move it aside");
}

// A loop of broken files must not fill the disk: only the newest few aside copies stay.
void PrefsStore::trimAsideCopies() {
    const std::vector<int> numbers = asideNumbers(file_);
    if (numbers.size() <= kKeptAsideCopies) return;
    // Numbers run upwards, so the oldest go first. If 3 were kept out of 5, i would take the
    // values 0 and 1.
    for (std::size_t i = 0; i + kKeptAsideCopies < numbers.size(); ++i) {
        std::error_code ec;
        fs::remove(asidePath(file_, numbers[i]), ec);
    }
}

void PrefsStore::persist() {
    // The change stays in memory, and the log mentions this once, not at every save.
    if (detached_) {
        if (!warnedDetached_)
            log_.write("prefs: not saving to " + file_.string() + ": the file there is left as it was found");
        warnedDetached_ = true;
        return;
    }
    nlohmann::json object(values_);
    std::string text;
    try {
        // dump() throws on text that is not valid UTF-8. The fallback below replaces the bad bytes
        // in the file, while the map keeps the original until the next load.
        text = object.dump();
    } catch (const nlohmann::json::type_error&) {
        log_.write("prefs: a key or value is not valid UTF-8; it is stored with replacement characters");
        text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    text += '\n';
    // The caller is not told of a failure. The map still holds the change, so the next save that
    // succeeds writes it too.
    if (auto problem = writeFileAtomically(file_, text)) {
        log_.write("prefs: could not save " + file_.string() + ": " + *problem + "; the change is kept in memory only");
        return;
    }
    // The new file is in place; without this a power cut could still bring back the old one.
    if (auto problem = syncDirectory(directoryOf(file_)))
        log_.write("prefs: saved " + file_.string() + ", but " + *problem);
}

}  // namespace cr
