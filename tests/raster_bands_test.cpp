// A large sprite is rasterised in bands of rows at once: joined, the bands must be the picture the whole
// raster gives (no seam, no row out of place), and an SVG whose user space is not plain is made whole.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/render/raster_jobs.h"

namespace {

const std::filesystem::path kSprites = std::filesystem::path(CRATERRUN_TEST_DATA) / "sprites";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Uint32 pixel(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x];
}

int channelDifference(Uint32 a, Uint32 b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

struct BandCase {
    const char* file;
    int w, h, bands;
};

// Sizes whose rows do not divide evenly into the bands, and scales that are not whole numbers; a size whose
// height sets the scale, and SVGs whose user space is not plain, are made whole.
const BandCase kCases[] = {
    {"bands_plain.svg", 400, 300, 3},   {"bands_plain.svg", 401, 301, 3},  {"bands_plain.svg", 1285, 964, 3},
    {"bands_plain.svg", 200, 150, 4},   {"bands_plain.svg", 640, 480, 2},  {"bands_plain.svg", 640, 360, 2},
    {"bands_shifted.svg", 401, 301, 3}, {"bands_aspect.svg", 401, 301, 3}, {"bands_commented.svg", 401, 301, 3},
};

TEST(RasterBands, JoinedBandsAreTheWholePicture) {
    for (const BandCase& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h) + " in " +
                     std::to_string(c.bands) + " bands");
        const std::string svg = readFile(kSprites / c.file);
        ASSERT_FALSE(svg.empty());
        const cr::RasterSize size{c.w, c.h};
        const cr::SurfacePtr whole = cr::rasteriseSvg(svg, size, 1);
        const cr::SurfacePtr banded = cr::rasteriseSvg(svg, size, c.bands);
        ASSERT_TRUE(whole && banded);
        ASSERT_EQ(banded->w, whole->w);
        ASSERT_EQ(banded->h, whole->h);
        ASSERT_EQ(banded->format->format, whole->format->format);
        // The SVG loader steps long slanted edges row by row, so where a band starts a thin slanted edge may
        // move by a fraction of a pixel, and an edge that falls exactly on a sample line of the band's first
        // row may land on either side of it; everything else is the same. A row out of place differs along
        // every one-row line across the whole width.
        std::set<Uint32> colours;
        long off = 0;
        int rowsOff = 0, worstRow = -1, worstInRow = 0;
        for (int y = 0; y < whole->h; ++y) {
            int inRow = 0;
            for (int x = 0; x < whole->w; ++x) {
                colours.insert(pixel(whole.get(), x, y));
                inRow += channelDifference(pixel(whole.get(), x, y), pixel(banded.get(), x, y)) > 2;
            }
            off += inRow;
            rowsOff += inRow > whole->w / 20;
            if (inRow > worstInRow) worstInRow = inRow, worstRow = y;
        }
        EXPECT_GT(colours.size(), 100u) << "the fixture should rasterise to a real picture";
        EXPECT_LE(off, static_cast<long>(whole->w) * whole->h / 100) << "pixels off: " << off;
        EXPECT_LE(rowsOff, c.bands - 1) << "the worst, row " << worstRow << ", has " << worstInRow << " pixels off";
    }
}

// Only large rasters are made in bands, and a job's raster has the size of the whole picture.
TEST(RasterBands, LargeRastersComeInBandsOfTheWholeSize) {
    EXPECT_EQ(cr::bandsFor({100, 100}), 1);
    EXPECT_GT(cr::bandsFor({1285, 723}), 1);
    EXPECT_LE(cr::bandsFor({8192, 8192}), cr::kMaxBands);
    const std::string svg = readFile(kSprites / "bands_plain.svg");
    const cr::RasterSize size{1285, 723};
    const cr::SurfaceRaster raster = cr::rasteriseSurface(svg, size);
    const cr::SurfacePtr whole = cr::rasteriseSvg(svg, size, 1);
    ASSERT_TRUE(raster.surface && whole);
    EXPECT_EQ(raster.surface->w, whole->w);
    EXPECT_EQ(raster.surface->h, whole->h);
    EXPECT_TRUE(raster.error.empty());
}

}  // namespace
