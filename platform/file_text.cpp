/*
 * Reads files and JSON defensively and reports failures as text instead of throwing. Both public
 * readers go through readOpened, which accepts regular files only and keeps to a byte limit.
 * readJsonFile passes the text on to parseJsonText, which measures the nesting before it parses.
 * quoteJson goes the other way and turns a value into a short quote, stopping the walk through a
 * large value early.
 */
#include "platform/file_text.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace cr {
namespace {

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    return "is not a regular file";
}

// Closes the descriptor on every return path of readOpened; after a failed open it holds a
// negative number and closes nothing.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Appends a quote of `value` to out, stopping once out holds more than `limit` characters.
void quoteInto(const nlohmann::json& value, std::string& out, std::size_t limit, int depth) {
    if (out.size() > limit) return;
    if (value.is_object() || value.is_array()) {
        // The outermost value is at depth 0, so containers are written out down to depth 8 and one
        // at depth 9 shrinks to a placeholder. This also bounds the recursion.
        if (depth > 8) {
            out += value.is_object() ? "{...}" : "[...]";
            return;
        }
        out += value.is_object() ? '{' : '[';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= limit; ++it) {
            if (!first) out += ',';
            first = false;
            if (value.is_object()) out += nlohmann::json(it.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ':';
            quoteInto(*it, out, limit, depth + 1);
        }
        if (out.size() <= limit) out += value.is_object() ? '}' : ']';
        return;
    }
    if (value.is_string()) {
        // Only the start of a long string is quoted.
        const auto& s = value.get_ref<const std::string&>();
        // One character past the limit is kept so that quoteJson can tell the quote was cut. With
        // a limit of 10, a string of 50 plain letters gives 11 letters and two quote marks, 13
        // characters, which quoteJson trims to 10 and ends with dots.
        nlohmann::json head = s.size() > limit ? s.substr(0, limit + 1) : s;
        // Cutting by bytes can split a UTF-8 character. The replace handler writes a substitute
        // for the broken part, where the default handler would throw.
        out += head.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += value.dump();
}

}  // namespace

// Reads a regular file: all of it (refused past maxBytes), or with headOnly just its first maxBytes.
static FileText readOpened(const std::filesystem::path& file, std::size_t maxBytes, bool headOnly,
                           std::uintmax_t& fullSize) {
    FileText result;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
    Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (in.fd < 0) {
        result.errorNumber = errno;
        result.error = errnoText(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) {
        result.errorNumber = errno;
        result.error = errnoText(errno);
        return result;
    }
    // The check uses the open descriptor, not the path, so it describes the very file that is read
    // below even if the path is replaced meanwhile.
    if (!S_ISREG(info.st_mode)) {
        result.error = kindOf(info.st_mode);
        return result;
    }
    fullSize = static_cast<std::uintmax_t>(info.st_size);
    if (!headOnly && static_cast<std::size_t>(info.st_size) > maxBytes) {
        result.error = "is larger than " + std::to_string(maxBytes) + " bytes";
        return result;
    }
    std::string text;
    text.reserve(std::min(static_cast<std::size_t>(info.st_size), maxBytes));
    char buffer[65536];
    for (;;) {
        // For the head, each request shrinks to what is still wanted: with maxBytes 100000, after
        // a full read of 65536 the next asks for 34464, and then a want of 0 ends the loop.
        const std::size_t want = headOnly ? std::min(sizeof buffer, maxBytes - text.size()) : sizeof buffer;
        if (want == 0) break;
        const ssize_t n = ::read(in.fd, buffer, want);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            result.errorNumber = errno;
            result.error = "reading failed: " + errnoText(errno);
            return result;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // The size from fstat is only a snapshot; a file that grows while being read is caught
        // here by what has really arrived.
        if (text.size() > maxBytes) {
            result.error = "is larger than " + std::to_string(maxBytes) + " bytes";
            return result;
        }
    }
    result.text = std::move(text);
    return result;
}

FileText readRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    std::uintmax_t size = 0;
    return readOpened(file, maxBytes, false, size);
}

FileText readRegularFileHead(const std::filesystem::path& file, std::size_t bytes, std::uintmax_t& fullSize) {
    // Stays 0 if the file cannot be opened or is not regular; otherwise it becomes the whole
    // file's size, even when the returned text is shorter.
    fullSize = 0;
    return readOpened(file, bytes, true, fullSize);
}

// Counts open brackets outside strings, without checking that they pair up or that the text is
// JSON. {"a":[1,"["]} gives 2, because the quoted bracket is skipped. Once the limit is passed it
// returns at once, so the result then means "too deep" and not the full depth.
int jsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<std::string> parseJsonText(std::string_view text, nlohmann::json& out, int maxDepth) {
    // Tested before parsing, so text nested too deeply is refused without building a value from
    // it. On this path and on a parse error, out keeps its former value.
    if (jsonNestingDepth(text, maxDepth) > maxDepth)
        return "it nests deeper than " + std::to_string(maxDepth) + " levels";
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return std::string("not valid JSON: ") + error.what();
    }
    return std::nullopt;
}

std::optional<std::string> readJsonFile(const std::filesystem::path& file, nlohmann::json& out) {
    const FileText read = readRegularFile(file);
    if (!read.text) return "cannot be read: " + read.error;
    return parseJsonText(*read.text, out);
}

std::string quoteJson(const nlohmann::json& value, std::size_t maxChars) {
    std::string out;
    quoteInto(value, out, maxChars, 0);
    if (out.size() > maxChars) out = out.substr(0, maxChars) + "...";
    return out;
}

}  // namespace cr
