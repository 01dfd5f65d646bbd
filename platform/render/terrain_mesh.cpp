#include "platform/render/terrain_mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"

namespace cr {
namespace {

Color mix(Color a, Color b, float t) {
    auto f = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * std::clamp(t, 0.0f, 1.0f))); };
    return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b), f(a.a, b.a)};
}

Color shade(Color c, float k) { return mix({0, 0, 0, c.a}, c, k); }

// The unit normal on the upper side of segment a→b (the side the sky is on for a chain drawn left to right).
Vec2 upNormal(Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const float len = d.length();
    if (len <= 0) return {0, 1};
    Vec2 n{-d.y / len, d.x / len};
    if (n.y < 0) n = n * -1.0f;
    return n;
}

// Adds the one-pixel column [y0, y1) at x, widening the last span when it is the same column shape next door.
void appendColumn(std::vector<PixelSpan>& spans, int x, int y0, int y1) {
    if (y1 <= y0) return;
    if (!spans.empty()) {
        PixelSpan& last = spans.back();
        if (last.x + last.w == x && last.y == y0 && last.h == y1 - y0) {
            ++last.w;
            return;
        }
    }
    spans.push_back({x, y0, 1, y1 - y0});
}

// The earth under a left-to-right screen polyline as column spans from just under the line down to `floorY`,
// neighbouring columns with the same top merged. The band drawn over the surface covers the pixel the
// span leaves under the line.
void earthSpans(const std::vector<Vec2>& line, float floorY, const UiRect& viewport, std::vector<PixelSpan>& out) {
    const int left = static_cast<int>(std::floor(viewport.x)), right = static_cast<int>(std::ceil(viewport.x + viewport.w));
    const int bottom = static_cast<int>(std::ceil(floorY));
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec2 a = line[i], b = line[i + 1];
        if (b.x <= a.x) continue;
        // Columns whose centres fall in [a.x, b.x).
        const int c0 = std::max(left, static_cast<int>(std::ceil(a.x - 0.5f)));
        const int c1 = std::min(right - 1, static_cast<int>(std::ceil(b.x - 0.5f)) - 1);
        for (int c = c0; c <= c1; ++c) {
            const float t = (static_cast<float>(c) + 0.5f - a.x) / (b.x - a.x);
            const int top = static_cast<int>(std::floor(a.y + (b.y - a.y) * t)) + 1;
            appendColumn(out, c, top, bottom);
        }
    }
}

struct Layer {
    float depth;  // metres under the surface where the layer ends
    Color color;
};

// The layers of the band under the surface: the grass (its strip from the data, or its colour shading
// darker), then the soil fading into the earth.
std::vector<Layer> bandLayers(const TerrainStyle& style, float soilDepth) {
    std::vector<Layer> layers;
    const float width = std::max(0.0f, style.grassWidth);
    if (width > 0) {
        if (!style.surface.empty()) {
            const size_t n = style.surface.size();
            for (size_t i = 0; i < n; ++i) layers.push_back({width * static_cast<float>(i + 1) / static_cast<float>(n), style.surface[i]});
        } else {
            constexpr int kSteps = 3;
            for (int i = 0; i < kSteps; ++i)
                layers.push_back({width * static_cast<float>(i + 1) / kSteps,
                                  mix(style.grass, shade(style.grass, 0.7f), (static_cast<float>(i) + 0.5f) / kSteps)});
        }
    }
    const Color soil = shade(style.earth, 0.72f);
    constexpr int kSoilSteps = 2;
    for (int i = 0; i < kSoilSteps; ++i)
        layers.push_back({width + soilDepth * static_cast<float>(i + 1) / kSoilSteps,
                          mix(soil, style.earth, (static_cast<float>(i) + 0.5f) / kSoilSteps)});
    return layers;
}

// The bands under a left-to-right screen polyline as per-column layers, neighbouring columns with the
// same rows merged; `out` gets the blended top-pixel colours first, then one entry per layer.
void bandSpans(const std::vector<Vec2>& line, const std::vector<Layer>& layers, float pixelsPerUnit,
               const UiRect& viewport, std::vector<ColorSpans>& out) {
    if (layers.empty()) return;
    constexpr int kEdgeLevels = 4;
    const size_t first = out.size();
    const Color top = layers.front().color;
    for (int k = 1; k <= kEdgeLevels; ++k)
        out.push_back({{top.r, top.g, top.b, static_cast<uint8_t>(top.a * k / (kEdgeLevels + 1))}, {}});
    for (const Layer& l : layers) out.push_back({l.color, {}});
    auto add = [&](size_t entry, int x, int y0, int y1) {
        appendColumn(out[first + entry].spans, x, y0, y1);
    };
    const int left = static_cast<int>(std::floor(viewport.x)), right = static_cast<int>(std::ceil(viewport.x + viewport.w));
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec2 a = line[i], b = line[i + 1];
        if (b.x <= a.x) continue;
        const float slope = (b.y - a.y) / (b.x - a.x);
        // The band keeps its depth across the slope, not straight down (up to three times on a cliff).
        const float k = pixelsPerUnit * std::min(3.0f, std::sqrt(1 + slope * slope));
        const int c0 = std::max(left, static_cast<int>(std::ceil(a.x - 0.5f)));
        const int c1 = std::min(right - 1, static_cast<int>(std::ceil(b.x - 0.5f)) - 1);
        for (int c = c0; c <= c1; ++c) {
            const float y = a.y + slope * (static_cast<float>(c) + 0.5f - a.x);
            const int row = static_cast<int>(std::floor(y));
            const float under = static_cast<float>(row + 1) - y;  // of the top pixel, below the surface
            const int level = static_cast<int>(under * (kEdgeLevels + 1));
            if (level >= 1) add(static_cast<size_t>(std::min(level, kEdgeLevels)) - 1, c, row, row + 1);
            int from = row + 1;
            for (size_t j = 0; j < layers.size(); ++j) {
                const int to = std::max(from, static_cast<int>(std::lround(y + layers[j].depth * k)));
                add(kEdgeLevels + j, c, from, to);
                from = to;
            }
        }
    }
}

}  // namespace

Affine2 Affine2::of(const GameObject& object) {
    const Vec2 o = object.transformPoint({0, 0});
    return {o, object.transformPoint({1, 0}) - o, object.transformPoint({0, 1}) - o};
}

void buildTerrainMesh(const std::vector<Vec2>& local, const Affine2& toWorld, const TerrainStyle& style,
                      const CameraView& view, TerrainMesh& out) {
    if (local.size() < 2) return;
    const float left = view.centre.x - view.halfWidth(), right = view.centre.x + view.halfWidth();
    const float top = view.centre.y + view.halfHeight, bottom = view.centre.y - view.halfHeight;
    const float pixel = 1.0f / view.pixelsPerUnit();
    const Color earth = style.earth, soil = shade(style.earth, 0.72f);
    const Color grassTop = style.grass, grassBottom = shade(style.grass, 0.7f);
    auto tri = [&](std::vector<MeshVertex>& to, Vec2 a, Color ca, Vec2 b, Color cb, Vec2 c, Color cc) {
        to.push_back({view.worldToScreen(a), ca});
        to.push_back({view.worldToScreen(b), cb});
        to.push_back({view.worldToScreen(c), cc});
    };
    std::vector<Vec2> world(local.size());
    for (size_t i = 0; i < local.size(); ++i) world[i] = toWorld(local[i]);
    // Each point's grass edge sits along the mean of its neighbouring segments' normals, so the band keeps
    // its width over bumps without gaps between segments.
    std::vector<Vec2> inner(world.size()), normal(world.size());
    for (size_t i = 0; i < world.size(); ++i) {
        Vec2 n{0, 0};
        if (i > 0) n = n + upNormal(world[i - 1], world[i]);
        if (i + 1 < world.size()) n = n + upNormal(world[i], world[i + 1]);
        const float len = n.length();
        normal[i] = len > 0 ? n * (1.0f / len) : Vec2{0, 1};
        inner[i] = world[i] - normal[i] * style.grassWidth;
    }
    // Earth below the view is never seen: for an upright terrain it stops a pixel below the lower edge.
    const bool upright = toWorld.axisX.y == 0 && toWorld.axisY.x == 0 && toWorld.axisY.y > 0;
    const float viewFloor = upright ? (bottom - pixel - toWorld.origin.y) / toWorld.axisY.y : style.bottom;
    auto earthFoot = [&](size_t i) {
        return toWorld({local[i].x, std::min(local[i].y, std::max(style.bottom, viewFloor))});
    };
    std::vector<size_t> visible;
    for (size_t i = 0; i + 1 < world.size(); ++i) {
        const Vec2 a = world[i], b = world[i + 1];
        const Vec2 a0 = toWorld({local[i].x, style.bottom}), b0 = toWorld({local[i + 1].x, style.bottom});
        const float minX = std::min({a.x, b.x, a0.x, b0.x}), maxX = std::max({a.x, b.x, a0.x, b0.x});
        const float minY = std::min({a.y, b.y, a0.y, b0.y, inner[i].y, inner[i + 1].y});
        const float maxY = std::max({a.y, b.y, a0.y, b0.y});
        if (maxX < left || minX > right || minY > top || maxY < bottom) continue;
        visible.push_back(i);
    }
    // All the earth first, then all the grass: on a slope the grass band of one segment reaches under the
    // next one's surface, where that segment's earth must not cover it. The earth is one flat colour (the
    // fast way to fill a large area); a darker band of soil fades out under the grass.
    bool leftToRight = upright && toWorld.axisX.x > 0;
    for (size_t k = 0; leftToRight && k < visible.size(); ++k) leftToRight = world[visible[k] + 1].x > world[visible[k]].x;
    constexpr float kSoilDepth = 0.6f;
    if (leftToRight && !visible.empty()) {
        // Runs of neighbouring visible segments as screen polylines.
        std::vector<std::vector<Vec2>> runs;
        for (size_t k = 0; k < visible.size(); ++k) {
            if (k == 0 || visible[k] != visible[k - 1] + 1) runs.push_back({view.worldToScreen(world[visible[k]])});
            runs.back().push_back(view.worldToScreen(world[visible[k] + 1]));
        }
        const float floorY = view.worldToScreen(toWorld({0, std::max(style.bottom, viewFloor)})).y;
        for (const auto& run : runs) earthSpans(run, floorY, view.viewport, out.earth);
        const std::vector<Layer> layers = bandLayers(style, kSoilDepth);
        for (const auto& run : runs) bandSpans(run, layers, view.pixelsPerUnit(), view.viewport, out.bands);
        return;
    }
    for (size_t i : visible) {
        const Vec2 a0 = earthFoot(i), b0 = earthFoot(i + 1);
        tri(out.solid, world[i], earth, world[i + 1], earth, b0, earth);
        tri(out.solid, world[i], earth, b0, earth, a0, earth);
    }
    for (size_t i : visible) {
        const Vec2 sa = inner[i] - normal[i] * kSoilDepth, sb = inner[i + 1] - normal[i + 1] * kSoilDepth;
        tri(out.solid, inner[i], soil, inner[i + 1], soil, sb, earth);
        tri(out.solid, inner[i], soil, sb, earth, sa, earth);
    }
    if (style.grassWidth <= 0) return;
    const Color clearTop{grassTop.r, grassTop.g, grassTop.b, 0}, clearBottom{grassBottom.r, grassBottom.g, grassBottom.b, 0};
    for (size_t i : visible) {
        const Vec2 a = world[i], b = world[i + 1];
        tri(out.solid, a, grassTop, b, grassTop, inner[i + 1], grassBottom);
        tri(out.solid, a, grassTop, inner[i + 1], grassBottom, inner[i], grassBottom);
        const Vec2 fa = a + normal[i] * pixel, fb = b + normal[i + 1] * pixel;
        tri(out.soft, a, grassTop, fb, clearTop, b, grassTop);
        tri(out.soft, a, grassTop, fa, clearTop, fb, clearTop);
        const Vec2 ia = inner[i] - normal[i] * pixel, ib = inner[i + 1] - normal[i + 1] * pixel;
        tri(out.soft, inner[i], grassBottom, inner[i + 1], grassBottom, ib, clearBottom);
        tri(out.soft, inner[i], grassBottom, ib, clearBottom, ia, clearBottom);
    }
}

}  // namespace cr
