#pragma once
// The pixel size at which to rasterise a sprite drawn at a given size. The raster covers the drawn size
// in both directions (it is only ever scaled down when drawn, never blown up). A sprite that keeps its size
// gets a raster of exactly that size (drawn pixel for pixel); one whose size keeps changing (a zooming
// camera) gets sizes rounded up to steps of 1/32 octave, so a few cached rasters serve the whole zoom
// instead of one rasterisation a frame; the largest step down is about 2 %, which reads as sharp.
#include <algorithm>
#include <cmath>

#include "platform/math.h"

namespace cr {

struct RasterSize {
    int w = 0, h = 0;
    bool stretched = false;  // drawn to fill w × h, whatever the SVG's own proportions
    bool operator==(const RasterSize&) const = default;
};

constexpr int kMaxRasterSide = 4096;

// `drawn` in pixels, `intrinsic` the SVG's own size in its units. Empty when nothing would show.
inline RasterSize rasterSizeFor(Vec2 drawn, Vec2 intrinsic, int maxSide = kMaxRasterSide, bool stepped = true) {
    if (!(drawn.x >= 0.5f && drawn.y >= 0.5f) || !(intrinsic.x > 0 && intrinsic.y > 0)) return {};
    float scale = std::max(drawn.x / intrinsic.x, drawn.y / intrinsic.y);
    // A sprite stretched far out of its shape would need a huge raster to cover both sides; past four
    // times the drawn area, take the area's worth and let the long side stretch.
    const float area = drawn.x * drawn.y * 4;
    if (intrinsic.x * intrinsic.y * scale * scale > area) scale = std::sqrt(area / (intrinsic.x * intrinsic.y));
    if (stepped) scale = std::exp2(std::ceil(std::log2(scale) * 32.0f - 1e-4f) / 32.0f);
    const float longest = std::max(intrinsic.x, intrinsic.y) * scale;
    if (longest > static_cast<float>(maxSide)) scale *= static_cast<float>(maxSide) / longest;
    return {std::clamp(static_cast<int>(std::ceil(intrinsic.x * scale - 1e-3f)), 1, maxSide),
            std::clamp(static_cast<int>(std::ceil(intrinsic.y * scale - 1e-3f)), 1, maxSide)};
}

// A sprite drawn out of its own proportions would get a raster that covers the drawn size in one direction
// and is larger in the other, and every draw would stretch it pixel by pixel. Such a sprite is rasterised
// stretched to the drawn size itself instead (so drawn pixel for pixel); `uniform` is rasterSizeFor's size.
inline RasterSize stretchedRasterSize(Vec2 drawn, RasterSize uniform, int maxSide = kMaxRasterSide) {
    if (uniform.w == 0 || (std::fabs(static_cast<float>(uniform.w) - drawn.x) < 1 &&
                           std::fabs(static_cast<float>(uniform.h) - drawn.y) < 1))
        return uniform;
    const int w = static_cast<int>(std::ceil(drawn.x - 1e-3f)), h = static_cast<int>(std::ceil(drawn.y - 1e-3f));
    if (w < 1 || h < 1 || w > maxSide || h > maxSide) return uniform;
    return {w, h, true};
}

}  // namespace cr
