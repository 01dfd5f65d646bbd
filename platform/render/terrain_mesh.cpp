#include "platform/render/terrain_mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"

namespace cr {
namespace {

Color shade(Color c, float k) {
    auto f = [k](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * k, 0.0f, 255.0f)); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

// The unit normal on the upper side of segment a→b (the side the sky is on for a chain drawn left to right).
Vec2 upNormal(Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const float len = d.length();
    if (len <= 0) return {0, 1};
    Vec2 n{-d.y / len, d.x / len};
    if (n.y < 0) n = n * -1.0f;
    return n;
}

}  // namespace

Affine2 Affine2::of(const GameObject& object) {
    const Vec2 o = object.transformPoint({0, 0});
    return {o, object.transformPoint({1, 0}) - o, object.transformPoint({0, 1}) - o};
}

void buildTerrainMesh(const std::vector<Vec2>& local, const Affine2& toWorld, const TerrainStyle& style,
                      const CameraView& view, std::vector<MeshVertex>& out) {
    if (local.size() < 2) return;
    const float left = view.centre.x - view.halfWidth(), right = view.centre.x + view.halfWidth();
    const float top = view.centre.y + view.halfHeight, bottom = view.centre.y - view.halfHeight;
    const Color earthTop = style.earth, earthBottom = shade(style.earth, 0.55f);
    const Color grassTop = style.grass, grassBottom = shade(style.grass, 0.7f);
    auto tri = [&](Vec2 a, Color ca, Vec2 b, Color cb, Vec2 c, Color cc) {
        out.push_back({view.worldToScreen(a), ca});
        out.push_back({view.worldToScreen(b), cb});
        out.push_back({view.worldToScreen(c), cc});
    };
    std::vector<Vec2> world(local.size());
    for (size_t i = 0; i < local.size(); ++i) world[i] = toWorld(local[i]);
    // Each point's grass edge sits along the mean of its neighbouring segments' normals, so the band keeps
    // its width over bumps without gaps between segments.
    std::vector<Vec2> inner(world.size());
    for (size_t i = 0; i < world.size(); ++i) {
        Vec2 n{0, 0};
        if (i > 0) n = n + upNormal(world[i - 1], world[i]);
        if (i + 1 < world.size()) n = n + upNormal(world[i], world[i + 1]);
        const float len = n.length();
        n = len > 0 ? n * (1.0f / len) : Vec2{0, 1};
        inner[i] = world[i] - n * style.grassWidth;
    }
    for (size_t i = 0; i + 1 < world.size(); ++i) {
        const Vec2 a = world[i], b = world[i + 1];
        const Vec2 a0 = toWorld({local[i].x, style.bottom}), b0 = toWorld({local[i + 1].x, style.bottom});
        const float minX = std::min({a.x, b.x, a0.x, b0.x}), maxX = std::max({a.x, b.x, a0.x, b0.x});
        const float minY = std::min({a.y, b.y, a0.y, b0.y, inner[i].y, inner[i + 1].y});
        const float maxY = std::max({a.y, b.y, a0.y, b0.y});
        if (maxX < left || minX > right || minY > top || maxY < bottom) continue;
        tri(a, earthTop, b, earthTop, b0, earthBottom);
        tri(a, earthTop, b0, earthBottom, a0, earthBottom);
        if (style.grassWidth > 0) {
            tri(a, grassTop, b, grassTop, inner[i + 1], grassBottom);
            tri(a, grassTop, inner[i + 1], grassBottom, inner[i], grassBottom);
        }
    }
}

}  // namespace cr
