#pragma once
// AssetSource: where the game's shipped files (scenes, templates, sprites, sounds, languages, animations,
// tables) come from. Every loader reads through it by a name relative to the assets folder
// ("scenes/Main.json"); a desktop build reads folders on disk (folder_asset_source.h), a phone build would
// read the package's own assets. Names are checked here, once for every backend: an empty, absolute or
// climbing ("..") name, or one with control characters, is refused with a message and nothing is opened.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_text.h"

namespace cr {

// Why `name` is not an acceptable asset name, or nothing when it is.
std::optional<std::string> assetNameProblem(std::string_view name);

class AssetSource {
public:
    virtual ~AssetSource() = default;

    // The whole asset, refused when it is larger than maxBytes. A missing asset comes back with ENOENT.
    FileText read(const std::string& name, std::size_t maxBytes = kMaxDataFileBytes) const;
    // At most the first `bytes` of the asset; `fullSize` gets its whole length.
    FileText readHead(const std::string& name, std::size_t bytes, std::uintmax_t& fullSize) const;
    // A regular file of that name is there (a refused name never is).
    bool exists(const std::string& name) const;
    // Where the assets are read from, for log lines ("/usr/share/craterrun/assets").
    virtual std::string describe() const = 0;

protected:
    // Called with checked names only.
    virtual FileText readChecked(const std::string& name, std::size_t maxBytes, bool headOnly,
                                 std::uintmax_t& fullSize) const = 0;
    virtual bool existsChecked(const std::string& name) const = 0;
};

}  // namespace cr
