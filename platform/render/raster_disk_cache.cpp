/*
 * Turns finished rasters into self-describing files and back, and keeps their folder within its
 * budget. A raster worker first asks load for a picture; on a miss it rasterises, has encode lay
 * out the bytes, and passes them to store once the picture is handed over. The writer and the
 * reader share no struct, only fixed byte offsets, so a change to the order in encode must be
 * matched in load. File modification times are the only record of use: load refreshes them, and
 * the trim that ends each successful store sorts by them.
 */
#include "platform/render/raster_disk_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "platform/file_text.h"

namespace cr {
namespace {

// Layout of a file: the header's fields as little-endian 32- and 64-bit numbers, then the picture's rows
// (4 bytes a pixel, no padding), then a checksum of everything before it.
constexpr char kMagic[8] = {'C', 'R', 'R', 'A', 'S', 'T', 'E', 'R'};
// Raised whenever the game's own rasterising (raster_jobs.cpp: the bands) would give other pixels.
constexpr uint32_t kVersion = 2;  // raised whenever rasters are made differently
// The 8 magic bytes, eight 32-bit fields and two 64-bit ones: 8 + 32 + 16 = 56. A field added in
// encode must be counted here, or load's length check refuses each file.
constexpr size_t kHeaderBytes = 56;
constexpr size_t kChecksumBytes = 8;

// A fast 64-bit hash (a multiply and a shift per 8 bytes): the cache's checksums and its SVG keys.
uint64_t hash64(const char* data, size_t n, uint64_t h = 0x243F6A8885A308D3ull) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    // Whole words are copied out with memcpy because the data need not be aligned. A multiply
    // carries bits upwards only, so the shift after it brings the high half back down for the next
    // round.
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 32;
    }
    // The last 0 to 7 bytes, padded with zeros. Mixing in the low byte of the length tells "a"
    // from "a" followed by a zero byte, which pad to the same tail.
    uint64_t tail = 0;
    std::memcpy(&tail, data + i, n - i);
    h = (h ^ tail ^ (static_cast<uint64_t>(n) << 56)) * kMul;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Goes through unsigned char, since a signed 0x80 would widen with its upper bits all set and
// spoil the bytes above it. Nothing here checks `at`: load compares the length with the header's
// before the first read.
uint32_t get32(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}
uint64_t get64(const std::string& in, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

// A raster made by another version of the SVG loader may differ by a shade: its files do not count.
uint32_t rasteriserVersion() {
    // The version linked at run time, not the one compiled against, so a replaced library also
    // makes old files stale. Major 1, minor 2, patch 3 packs to 0x010203.
    const SDL_version* v = IMG_Linked_Version();
    return static_cast<uint32_t>(v->major) << 16 | static_cast<uint32_t>(v->minor) << 8 | v->patch;
}

// The largest picture kept for a raster size (the loader may round a side up by a pixel).
bool fits(uint32_t w, uint32_t h, RasterSize size) {
    // load's read limit allows the same 2 spare pixels a side; the two must change together.
    return w >= 1 && h >= 1 && w <= static_cast<uint32_t>(size.w) + 2 && h <= static_cast<uint32_t>(size.h) + 2;
}

// Both formats take 4 bytes a pixel, which the row arithmetic in encode and load relies on. They
// are also the two that finishRaster converts to.
bool keptFormat(uint32_t format) { return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888; }

}  // namespace

RasterDiskCache::RasterDiskCache(std::filesystem::path folder, size_t budgetBytes)
    : folder_(std::move(folder)), budget_(budgetBytes) {}

// A 640x360 stretched raster ends in "-640x360s.raster". The versions are left out of the name, so
// a raster made anew after an update replaces its stale file instead of lying beside it.
std::filesystem::path RasterDiskCache::fileFor(std::string_view svg, RasterSize size) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d%s.raster",
                  static_cast<unsigned long long>(hash64(svg.data(), svg.size())), size.w, size.h,
                  size.stretched ? "s" : "");
    return folder_ / name;
}

std::string RasterDiskCache::encode(std::string_view svg, RasterSize size, const SDL_Surface& picture) {
    const uint32_t format = picture.format->format;
    const auto w = static_cast<uint32_t>(picture.w), h = static_cast<uint32_t>(picture.h);
    if (!keptFormat(format) || picture.w <= 0 || picture.h <= 0 || !fits(w, h, size) || !picture.pixels) return {};
    std::string out;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    out.reserve(kHeaderBytes + rowBytes * h + kChecksumBytes);
    out.append(kMagic, sizeof kMagic);
    put32(out, kVersion);
    put32(out, rasteriserVersion());
    put64(out, hash64(svg.data(), svg.size()));
    put64(out, svg.size());
    put32(out, static_cast<uint32_t>(size.w));
    put32(out, static_cast<uint32_t>(size.h));
    put32(out, format);
    put32(out, w);
    put32(out, h);
    put32(out, size.stretched ? 1 : 0);
    // Row by row, because a surface's pitch may be larger than its pixels need.
    for (uint32_t y = 0; y < h; ++y)
        out.append(static_cast<const char*>(picture.pixels) + static_cast<size_t>(y) * static_cast<size_t>(picture.pitch),
                   rowBytes);
    // The hash is taken before put64 appends to `out`, so it covers the header and the rows but
    // not itself.
    put64(out, hash64(out.data(), out.size()));
    return out;
}

void RasterDiskCache::seal(std::string& bytes) {
    if (bytes.size() < kChecksumBytes) return;
    const size_t body = bytes.size() - kChecksumBytes;
    const uint64_t sum = hash64(bytes.data(), body);
    for (size_t i = 0; i < kChecksumBytes; ++i) bytes[body + i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
}

SurfacePtr RasterDiskCache::load(std::string_view svg, RasterSize size, std::string& note) const {
    note.clear();
    if (size.w <= 0 || size.h <= 0) return nullptr;
    const std::filesystem::path file = fileFor(svg, size);
    // Bounds what is read into memory before anything in the file is believed: for 100x50 that is
    // 56 + 102 * 52 * 4 + 8 = 21280 bytes.
    const size_t most = kHeaderBytes + (static_cast<size_t>(size.w) + 2) * (static_cast<size_t>(size.h) + 2) * 4 +
                        kChecksumBytes;
    const FileText read = readRegularFile(file, most);
    if (!read.text) {
        // A missing file is the ordinary miss and stays silent.
        if (read.errorNumber != ENOENT) note = "raster cache: " + file.string() + " is ignored: " + read.error;
        return nullptr;
    }
    const std::string& bytes = *read.text;
    auto refuse = [&](const char* why) {
        note = "raster cache: " + file.string() + " is ignored: " + why;
        return nullptr;
    };
    if (bytes.size() < kHeaderBytes + kChecksumBytes) return refuse("it is too short to be a raster");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return refuse("it is not a raster cache file");
    if (get32(bytes, 8) != kVersion || get32(bytes, 12) != rasteriserVersion())
        return refuse("it was made by another version of the game or its SVG loader");
    // The name already carries the hash and the size; the header repeats them so that a renamed
    // file is noticed, and the SVG's length helps tell apart two SVGs with one hash.
    if (get64(bytes, 16) != hash64(svg.data(), svg.size()) || get64(bytes, 24) != svg.size() ||
        get32(bytes, 32) != static_cast<uint32_t>(size.w) || get32(bytes, 36) != static_cast<uint32_t>(size.h) ||
        get32(bytes, 52) != (size.stretched ? 1u : 0u))
        return refuse("it holds another picture");
    const uint32_t format = get32(bytes, 40), w = get32(bytes, 44), h = get32(bytes, 48);
    if (!keptFormat(format) || !fits(w, h, size)) return refuse("its picture has a size or pixel format it cannot have");
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // Holds the row copies below inside `bytes`. It comes after fits, which keeps the product
    // small, and before the checksum, which has to walk the whole file.
    if (bytes.size() != kHeaderBytes + rowBytes * h + kChecksumBytes) return refuse("its length does not match its picture");
    const size_t body = bytes.size() - kChecksumBytes;
    if (get64(bytes, body) != hash64(bytes.data(), body)) return refuse("its checksum is wrong");
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32, format));
    if (!picture) return refuse("no memory for its picture");
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<char*>(picture->pixels) + static_cast<size_t>(y) * static_cast<size_t>(picture->pitch),
                    bytes.data() + kHeaderBytes + rowBytes * y, rowBytes);
    // Used now: the last file the budget lets go.
    std::error_code ec;
    // A failure here is ignored: the picture is good, and the file merely looks older to trim.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
    return picture;
}

bool RasterDiskCache::store(std::string_view svg, RasterSize size, const std::string& bytes, std::string& note) {
    note.clear();
    if (bytes.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path file = fileFor(svg, size);
    // With the process id, gives each write its own temporary name, even when two workers store
    // the same raster at once.
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path temporary =
        file.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, so that an error while flushing the last bytes counts too. A
        // folder that could not be created also shows up here, as a failed open.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            note = "raster cache: " + file.string() + " cannot be written; sprites are rasterised again next time";
            return false;
        }
    }
    // Both names lie in the same folder, so the rename swaps the file in as one step and a reader
    // finds either the old file or the new.
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        note = "raster cache: " + file.string() + " cannot be written (" + ec.message() + ")";
        return false;
    }
    trim();
    return true;
}

void RasterDiskCache::trim() {
    // One trim at a time for this cache, or two workers would count the same files and delete more
    // than needed.
    std::lock_guard lock(trimming_);
    struct Kept {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        uintmax_t bytes;
    };
    std::vector<Kept> kept;
    uintmax_t total = 0;
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        // A temporary file an hour old was left by a run that stopped while writing it.
        if (it->path().filename().string().find(".raster.tmp-") != std::string::npos) {
            // A younger one may still be being written by another worker or process, so it stays,
            // and it is not counted towards the budget.
            std::error_code old;
            if (now - it->last_write_time(old) > std::chrono::hours(1) && !old) std::filesystem::remove(it->path(), old);
            continue;
        }
        if (it->path().extension() != ".raster" || !it->is_regular_file(ec)) continue;
        const uintmax_t bytes = it->file_size(ec);
        if (ec) continue;
        kept.push_back({it->path(), it->last_write_time(ec), bytes});
        total += bytes;
    }
    if (total <= budget_) return;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    // Oldest first: with a budget of 96 and files of 50, 40 and 20 the total is 110, and dropping
    // the 50 leaves 60, which ends the loop. Only a file really removed lowers the total. A single
    // file above the budget goes too, even if just stored.
    for (const Kept& k : kept) {
        if (total <= budget_) break;
        if (std::filesystem::remove(k.path, ec)) total -= k.bytes;
    }
}

}  // namespace cr
