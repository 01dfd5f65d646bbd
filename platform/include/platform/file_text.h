#pragma once
// Reading data files without surprises: only regular files are read (a FIFO, device or directory is refused
// without blocking), every read error comes back as a message instead of an exception, and JSON text is
// refused when it nests deeper than any of the game's files needs, so no reader recurses as deep as a file says.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json_fwd.h"

namespace cr {

struct FileText {
    std::optional<std::string> text;  // the whole file, or nothing when it could not be read
    std::string error;                // why not: "no such file", "is a directory", "permission denied", ...
    int errorNumber = 0;              // errno of the failure (ENOENT, EACCES, ...); 0 for a refusal of our own
};

// Files bigger than this are refused: no data file of the game comes near it.
inline constexpr std::size_t kMaxDataFileBytes = 64u << 20;

FileText readRegularFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxDataFileBytes);
// At most the first `bytes` of a regular file (a header); `fullSize` gets the file's whole length.
FileText readRegularFileHead(const std::filesystem::path& file, std::size_t bytes, std::uintmax_t& fullSize);

// Deeper JSON is refused before it is parsed: scenes, records and animations need fewer than twenty levels.
inline constexpr int kMaxJsonDepth = 64;

// The deepest nesting of [ and { outside strings; stops counting once past `limit`.
int jsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

// Parses text as JSON. Returns the error ("not valid JSON: ...", "nests deeper than 64 levels") or nothing.
std::optional<std::string> parseJsonText(std::string_view text, nlohmann::json& out, int maxDepth = kMaxJsonDepth);

// Reads and parses a data file; the error names what went wrong but not the file (the caller adds it).
std::optional<std::string> readJsonFile(const std::filesystem::path& file, nlohmann::json& out);

// A short, printable quote of a JSON value for a log line: at most about `maxChars` characters, made without
// writing out the whole value (a huge or deeply nested value costs no more than a small one).
std::string quoteJson(const nlohmann::json& value, std::size_t maxChars = 40);

}  // namespace cr
