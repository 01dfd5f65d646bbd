// Sprite rasters kept on disk between runs: a second start draws the same picture from them without
// rasterising, and a kept file that is broken, foreign or stale is logged and ignored (the sprite is
// rasterised again and the file replaced), never trusted and never a crash. The folder stays within its budget.
#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/offscreen.h"
#include "platform/render/raster_disk_cache.h"
#include "platform/render/raster_jobs.h"
#include "platform/scene.h"
#include "support/demo_drawn_at_once.h"
#include "support/test_assets.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;

// A small sprite of its own: a soft-edged disc on a clear ground (kept with alpha), and a wholly opaque
// tile (kept without it).
const std::string kDisc =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">)"
    R"(<circle cx="20" cy="15" r="12" fill="#c83" fill-opacity="0.8"/></svg>)";
const std::string kTile =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">)"
    R"(<rect width="40" height="30" fill="#246"/><rect x="5" y="5" width="10" height="10" fill="#eee"/></svg>)";
const cr::RasterSize kSize{40, 30};

// Where the header keeps its fields (the layout raster_disk_cache.cpp writes).
constexpr size_t kVersionAt = 8, kSvgHashAt = 16, kAskedWidthAt = 32, kFormatAt = 40, kWidthAt = 44, kStretchedAt = 52;
constexpr size_t kPixelsAt = 56;

void put32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string bytesOf(const cr::SurfacePtr& picture) {
    std::string out;
    for (int y = 0; y < picture->h; ++y)
        out.append(static_cast<const char*>(picture->pixels) + static_cast<size_t>(y) * static_cast<size_t>(picture->pitch),
                   static_cast<size_t>(picture->w) * 4);
    return out;
}

std::string readAll(const fs::path& file) {
    std::string text;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

class RasterDiskCacheTest : public ::testing::Test {
protected:
    // A picture as the workers finish it, and the file the cache writes for it.
    std::string keep(cr::RasterDiskCache& cache, const std::string& svg, cr::RasterSize size) {
        cr::SurfaceRaster raster = cr::rasteriseSurface(svg, size);
        EXPECT_TRUE(raster.surface) << raster.error;
        if (!raster.surface) return {};
        const std::string bytes = cr::RasterDiskCache::encode(svg, size, *raster.surface);
        std::string note;
        EXPECT_TRUE(cache.store(svg, size, bytes, note)) << note;
        return bytes;
    }

    crtest::TempDir dir_;
};

TEST_F(RasterDiskCacheTest, KeepsTheFinishedPictureAsItIsWithAndWithoutAlpha) {
    cr::RasterDiskCache cache(dir_.path() / "rasters");
    for (const std::string* svg : {&kDisc, &kTile}) {
        SCOPED_TRACE(*svg == kDisc ? "disc" : "tile");
        const cr::SurfaceRaster made = cr::rasteriseSurface(*svg, kSize);
        ASSERT_TRUE(made.surface);
        keep(cache, *svg, kSize);
        std::string note;
        cr::SurfacePtr back = cache.load(*svg, kSize, note);
        ASSERT_TRUE(back) << note;
        EXPECT_TRUE(note.empty()) << note;
        EXPECT_EQ(back->format->format, made.surface->format->format);
        EXPECT_EQ(bytesOf(back), bytesOf(made.surface));
        // Finished again, it is what the rasteriser's own raster was: the same rows, solid block and runs.
        const cr::SurfaceRaster again = cr::finishRaster(std::move(back));
        EXPECT_EQ(bytesOf(again.surface), bytesOf(made.surface));
        EXPECT_EQ(again.rows.top, made.rows.top);
        EXPECT_EQ(again.rows.solidTop, made.rows.solidTop);
        EXPECT_EQ(again.rows.solidBottom, made.rows.solidBottom);
        EXPECT_EQ(again.rows.solidLeft, made.rows.solidLeft);
        EXPECT_EQ(again.rows.solidRight, made.rows.solidRight);
        EXPECT_EQ(again.rows.runs.size(), made.rows.runs.size());
        EXPECT_EQ(static_cast<bool>(again.solid), static_cast<bool>(made.solid));
    }
    EXPECT_EQ(cr::rasteriseSurface(kTile, kSize).surface->format->format, SDL_PIXELFORMAT_RGB888);
    EXPECT_EQ(cr::rasteriseSurface(kDisc, kSize).surface->format->format, SDL_PIXELFORMAT_ARGB8888);
    // Nothing kept: nothing read, and nothing to say.
    std::string note;
    EXPECT_FALSE(cache.load(kDisc, {41, 30}, note));
    EXPECT_TRUE(note.empty()) << note;
    // A raster stretched to a size is another picture than the plain one of that size.
    const cr::RasterSize stretched{kSize.w, kSize.h, true};
    EXPECT_NE(cache.fileFor(kDisc, stretched), cache.fileFor(kDisc, kSize));
    EXPECT_FALSE(cache.load(kDisc, stretched, note));
    EXPECT_TRUE(note.empty()) << note;
}

// Each broken, foreign or stale file is refused with one line naming it; the sprite's next raster replaces it.
TEST_F(RasterDiskCacheTest, ABrokenOrForeignFileIsReportedAndIgnoredAndThenReplaced) {
    struct Case {
        const char* name;
        std::function<void(std::string& bytes)> spoil;  // the good file's bytes, changed
        const char* why;                                 // in the log line
        bool seal = false;                               // the checksum made right again after the change
    };
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "too short"},
        {"cut in the header", [](std::string& b) { b.resize(20); }, "too short"},
        {"cut in the picture", [](std::string& b) { b.resize(b.size() - 100); }, "length"},
        {"a byte too many", [](std::string& b) { b.push_back('x'); }, "length"},
        {"a pixel changed", [](std::string& b) { b[kPixelsAt + 401] ^= 0x10; }, "checksum"},
        {"the checksum changed", [](std::string& b) { b.back() ^= 1; }, "checksum"},
        {"not a cache file", [](std::string& b) { b.replace(0, 8, "\x89PNG\r\n\x1a\n"); }, "not a raster cache file"},
        {"another version", [](std::string& b) { put32(b, kVersionAt, 99); }, "another version", true},
        {"another picture's", [](std::string& b) { b[kSvgHashAt] ^= 1; }, "another picture", true},
        {"another size", [](std::string& b) { put32(b, kAskedWidthAt, 41); }, "another picture", true},
        {"stretched to its size", [](std::string& b) { put32(b, kStretchedAt, 1); }, "another picture", true},
        {"a huge picture", [](std::string& b) { put32(b, kWidthAt, 1u << 30); }, "size or pixel format", true},
        {"no width", [](std::string& b) { put32(b, kWidthAt, 0); }, "size or pixel format", true},
        {"an unknown pixel format", [](std::string& b) { put32(b, kFormatAt, 0x12345678); }, "size or pixel format", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cr::RasterDiskCache cache(dir_.path() / c.name);
        std::string bytes = keep(cache, kDisc, kSize);
        ASSERT_FALSE(bytes.empty());
        c.spoil(bytes);
        if (c.seal) cr::RasterDiskCache::seal(bytes);
        const fs::path file = cache.fileFor(kDisc, kSize);
        crtest::writeFile(file, bytes);
        std::string note;
        EXPECT_FALSE(cache.load(kDisc, kSize, note));
        EXPECT_NE(note.find(file.string()), std::string::npos) << note;
        EXPECT_NE(note.find("is ignored"), std::string::npos) << note;
        EXPECT_NE(note.find(c.why), std::string::npos) << note;
        // Kept again, the file is good.
        keep(cache, kDisc, kSize);
        EXPECT_TRUE(cache.load(kDisc, kSize, note)) << note;
    }
}

TEST_F(RasterDiskCacheTest, WhatIsNotAFileIsRefusedWithoutWaitingOnIt) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},  // would block a plain open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cr::RasterDiskCache cache(dir_.path() / c.name);
        fs::create_directories(cache.folder());
        c.make(cache.fileFor(kDisc, kSize));
        std::string note;
        EXPECT_FALSE(cache.load(kDisc, kSize, note));
        EXPECT_NE(note.find("is ignored"), std::string::npos) << note;
    }
}

TEST_F(RasterDiskCacheTest, TheFolderStaysWithinItsBudgetAndTheLeastRecentlyUsedGoFirst) {
    const std::string one = cr::RasterDiskCache::encode(kDisc, kSize, *cr::rasteriseSurface(kDisc, kSize).surface);
    cr::RasterDiskCache cache(dir_.path() / "rasters", one.size() * 3);  // room for three files
    const cr::RasterSize sizes[] = {{40, 30}, {40, 29}, {40, 28}, {40, 27}};
    std::string note;
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 3; ++i) {
        keep(cache, kDisc, sizes[i]);
        fs::last_write_time(cache.fileFor(kDisc, sizes[i]), now - std::chrono::hours(10 - i));
    }
    ASSERT_TRUE(cache.load(kDisc, sizes[0], note)) << note;  // the oldest is used again
    keep(cache, kDisc, sizes[3]);
    EXPECT_TRUE(fs::exists(cache.fileFor(kDisc, sizes[0]))) << "the file just used went";
    EXPECT_FALSE(fs::exists(cache.fileFor(kDisc, sizes[1]))) << "the least recently used stayed";
    EXPECT_TRUE(fs::exists(cache.fileFor(kDisc, sizes[2])));
    EXPECT_TRUE(fs::exists(cache.fileFor(kDisc, sizes[3])));
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(cache.folder())) total += e.file_size();
    EXPECT_LE(total, one.size() * 3);
}

TEST_F(RasterDiskCacheTest, ATemporaryFileLeftByAStoppedRunGoesOnceItIsAnHourOld) {
    cr::RasterDiskCache cache(dir_.path() / "rasters");
    const fs::path stale = cache.folder() / "0123456789abcdef-40x30.raster.tmp-1-0";
    const fs::path fresh = cache.folder() / "0123456789abcdef-40x30.raster.tmp-2-0";
    crtest::writeFile(stale, "half a raster");
    crtest::writeFile(fresh, "a raster being written");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
    keep(cache, kDisc, kSize);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh)) << "a file another run may be writing went";
}

// The Demo scene drawn by renderers as the window makes them, one after another on one cache folder.
class RasterDiskCacheRun : public crtest::DemoDrawnAtOnce {
protected:
    struct Start {
        cr::Picture picture;
        long rasters = 0, fromDisk = 0;
    };
    // A start: asks until every raster has come, then draws.
    Start start() {
        cr::OffscreenRenderer shown(*runtime, 1280, 720);
        shown.setRasterWorkers(2, folder());
        for (int frames = 0; frames < 5000; ++frames) {
            shown.prepare(runtime->activeScene());
            if (shown.lastFrameComplete()) break;
            SDL_Delay(1);
        }
        shown.render(runtime->activeScene());
        EXPECT_TRUE(shown.lastFrameComplete());
        return {shown.picture(), shown.rasterisations(), shown.rastersFromDisk()};
    }
    fs::path folder() const { return dir_.path() / "cache" / "rasters"; }
    long logged(const std::string& part) const {
        const auto& lines = runtime->log().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    std::vector<uint8_t> reference() const { return atOnce->picture().rgba; }
};

TEST_F(RasterDiskCacheRun, TheSecondStartDrawsTheSamePictureFromKeptRasters) {
    const Start first = start();
    EXPECT_TRUE(first.picture.rgba == reference()) << "the first start differs from the picture drawn at once";
    EXPECT_GT(first.rasters, 3);
    EXPECT_EQ(first.fromDisk, 0);
    long files = 0;
    for (const auto& e : fs::directory_iterator(folder())) files += e.path().extension() == ".raster";
    EXPECT_EQ(files, first.rasters);

    const Start second = start();
    EXPECT_TRUE(second.picture.rgba == reference()) << "the second start differs from the picture drawn at once";
    EXPECT_EQ(second.fromDisk, second.rasters) << "a sprite was rasterised again";
    EXPECT_EQ(logged("raster cache:"), 0);
}

TEST_F(RasterDiskCacheRun, ABrokenKeptFileIsLoggedOnceAndTheSpriteRasterisedAgain) {
    start();
    fs::path victim;
    for (const auto& e : fs::directory_iterator(folder()))
        if (victim.empty() || e.file_size() > fs::file_size(victim)) victim = e.path();  // the largest: the sky
    ASSERT_FALSE(victim.empty());
    std::string bytes = readAll(victim);
    bytes.resize(bytes.size() / 2);
    crtest::writeFile(victim, bytes);

    const Start second = start();
    EXPECT_TRUE(second.picture.rgba == reference());
    EXPECT_EQ(second.fromDisk, second.rasters - 1);
    EXPECT_EQ(logged("raster cache: " + victim.string() + " is ignored"), 1);
    const Start third = start();  // the broken file was replaced
    EXPECT_EQ(third.fromDisk, third.rasters);
    EXPECT_TRUE(third.picture.rgba == reference());
}

}  // namespace
