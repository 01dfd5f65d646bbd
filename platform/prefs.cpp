#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

namespace cr {
namespace {

namespace fs = std::filesystem;

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

class UniqueFd {
public:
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
    void release() { path_.clear(); }

private:
    std::string path_;
};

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

    std::string tempName = (directory / (file.filename().string() + ".tmp-XXXXXX")).string();
    UniqueFd out(::mkostemp(tempName.data(), O_CLOEXEC));
    if (out.get() < 0) return "creating a temporary file in " + directory.string() + " failed: " + errnoText(errno);
    TempFileGuard guard(tempName);

    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return "writing " + tempName + " failed: " + errnoText(errno);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(out.get()) != 0) return "fsync of " + tempName + " failed: " + errnoText(errno);
    if (out.close() != 0) return "closing " + tempName + " failed: " + errnoText(errno);
    if (::rename(tempName.c_str(), file.c_str()) != 0)
        return "renaming " + tempName + " over the old file failed: " + errnoText(errno);
    guard.release();
    return std::nullopt;
}

enum class AsideResult { Moved, Taken, Failed };

// Renames without ever replacing an existing file, so an earlier aside copy is never lost.
AsideResult renameNoReplace(const fs::path& from, const fs::path& to, int& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return AsideResult::Moved;
    error = errno;
    if (error == EEXIST) return AsideResult::Taken;
    if (error != EINVAL && error != ENOSYS) return AsideResult::Failed;
    // The file system cannot refuse to replace; check first (only this game touches the directory).
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return AsideResult::Taken;
    if (::rename(from.c_str(), to.c_str()) == 0) return AsideResult::Moved;
    error = errno;
    return AsideResult::Failed;
}

// Reads the whole file; nothing if it cannot be read.
std::optional<std::string> readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad() || content.fail()) return std::nullopt;
    return std::move(content).str();
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) { load(); }

bool PrefsStore::has(const std::string& key) const { return values_.count(key) != 0; }

std::string PrefsStore::get(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
}

void PrefsStore::set(const std::string& key, const std::string& value) {
    values_[key] = value;
    persist();
}

void PrefsStore::deleteAll() {
    values_.clear();
    persist();
}

void PrefsStore::load() {
    std::error_code ec;
    const auto status = fs::symlink_status(file_, ec);
    if (status.type() == fs::file_type::not_found) return;  // first start: nothing stored yet
    if (ec) {
        log_.write("prefs: cannot look at " + file_.string() + " (" + ec.message() + "); starting with empty preferences");
        return;
    }

    const auto content = readWholeFile(file_);
    if (!content) return moveAside("it cannot be read");

    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(*content);
    } catch (const nlohmann::json::exception& error) {
        return moveAside(std::string("it is not valid JSON: ") + error.what());
    }
    if (!parsed.is_object()) return moveAside(std::string("it holds a JSON ") + parsed.type_name() + ", not an object");

    std::map<std::string, std::string> values;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (!it.value().is_string())
            return moveAside("the value of \"" + it.key() + "\" is a " + it.value().type_name() + ", not a string");
        values.emplace(it.key(), it.value().get<std::string>());
    }
    values_ = std::move(values);
}

void PrefsStore::moveAside(const std::string& reason) {
    constexpr int kMaxAsideCopies = 10000;
    const std::string what = "prefs: " + file_.string() + " is unusable (" + reason + ")";
    for (int n = 0; n < kMaxAsideCopies; ++n) {
        fs::path aside = file_;
        aside += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        int error = 0;
        switch (renameNoReplace(file_, aside, error)) {
            case AsideResult::Moved:
                syncDirectory(directoryOf(file_));
                log_.write(what + "; moved it aside to " + aside.string() + " and started with empty preferences");
                return;
            case AsideResult::Taken:
                continue;
            case AsideResult::Failed:
                log_.write(what + "; moving it aside to " + aside.string() + " failed (" + errnoText(error) +
                           "); starting with empty preferences");
                return;
        }
    }
    log_.write(what + "; too many earlier copies are already set aside; starting with empty preferences");
}

void PrefsStore::persist() {
    nlohmann::json object(values_);
    std::string text;
    try {
        text = object.dump();
    } catch (const nlohmann::json::type_error&) {
        log_.write("prefs: a key or value is not valid UTF-8; it is stored with replacement characters");
        text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    text += '\n';
    if (auto problem = writeFileAtomically(file_, text)) {
        log_.write("prefs: could not save " + file_.string() + ": " + *problem + "; the change is kept in memory only");
        return;
    }
    // The new file is in place; without this a power cut could still bring back the old one.
    if (auto problem = syncDirectory(directoryOf(file_)))
        log_.write("prefs: saved " + file_.string() + ", but " + *problem);
}

}  // namespace cr
