/*
 * Checks asset names before they reach a concrete source. Reading, reading the head and testing
 * for existence all pass the same check first, so the virtual-looking "Checked" calls get only
 * names that stay below the asset root.
 */
#include "platform/asset_source.h"

#include <cerrno>

namespace cr {

// Returns the reason as a phrase that refused puts after its colon, or nothing for a usable name.
std::optional<std::string> assetNameProblem(std::string_view name) {
    constexpr std::size_t kMaxNameBytes = 512;  // far past the longest name the game uses
    if (name.empty()) return "it is empty";
    if (name.size() > kMaxNameBytes) return "it is longer than " + std::to_string(kMaxNameBytes) + " bytes";
    if (name.front() == '/' || name.front() == '\\') return "it is an absolute path";
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return "it holds a control character";
        if (c == '\\') return "it holds a backslash";
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        // Only a whole segment counts: "a/../b" is refused, "a..b" passes. For the last segment
        // find gives npos, which is cut to the length, and the next start ends the loop.
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return "it leaves the shipped files (\"..\")";
        start = end + 1;
    }
    return std::nullopt;
}

static FileText refused(const std::string& name, const std::string& problem) {
    FileText result;
    result.error = "asset name '" + name + "' refused: " + problem;
    result.errorNumber = EINVAL;
    return result;
}

FileText AssetSource::read(const std::string& name, std::size_t maxBytes) const {
    if (auto problem = assetNameProblem(name)) return refused(name, *problem);
    std::uintmax_t size = 0;
    return readChecked(name, maxBytes, false, size);
}

FileText AssetSource::readHead(const std::string& name, std::size_t bytes, std::uintmax_t& fullSize) const {
    // Set before the name check, so a refused name leaves no stale size with the caller.
    fullSize = 0;
    if (auto problem = assetNameProblem(name)) return refused(name, *problem);
    return readChecked(name, bytes, true, fullSize);
}

bool AssetSource::exists(const std::string& name) const { return !assetNameProblem(name) && existsChecked(name); }

}  // namespace cr
