#pragma once
// Sprite rasters kept on disk between runs, so a start shows its first screen without rasterising it again
// (the menu's sky alone takes 40 ms of a core). A file is keyed by the SVG's bytes and the raster size and
// holds the finished picture, checked on the way back: its header must name the same SVG (a hash and the
// length), the same size and the same rasteriser, its length must be exact and its checksum right. A file
// that is broken, foreign or stale is reported and ignored (the sprite is rasterised as if it were not
// there, and the file replaced); none makes the game fail. The folder is kept within a byte budget, the
// least recently used files going first. Safe to use from several raster workers at once.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/raster_jobs.h"
#include "platform/render/raster_size.h"

namespace cr {

class RasterDiskCache {
public:
    static constexpr size_t kDefaultBudgetBytes = 96u << 20;

    RasterDiskCache(std::filesystem::path folder, size_t budgetBytes = kDefaultBudgetBytes);

    // The file a raster of this SVG at this size is kept in.
    std::filesystem::path fileFor(std::string_view svg, RasterSize size) const;
    // The kept picture, or null: none kept (`note` stays empty), or the file is unusable (`note` says why,
    // a line for the log).
    SurfacePtr load(std::string_view svg, RasterSize size, std::string& note) const;
    // The file's bytes for a finished picture (empty when the picture is not one the cache keeps).
    static std::string encode(std::string_view svg, RasterSize size, const SDL_Surface& picture);
    // Writes the checksum of `bytes` (a whole file) into its last 8 bytes: a file forged with one wrong
    // field and a right checksum shows that each field is checked for itself.
    static void seal(std::string& bytes);
    // Writes what encode made (through a temporary file, so no reader sees half of it), then trims the
    // folder to its budget. False, with `note`, when it cannot be written.
    bool store(std::string_view svg, RasterSize size, const std::string& bytes, std::string& note);

    const std::filesystem::path& folder() const { return folder_; }

private:
    void trim();

    std::filesystem::path folder_;
    size_t budget_;
    std::mutex trimming_;
};

}  // namespace cr
