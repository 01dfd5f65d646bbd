/*
 * Works out a sprite's size and the axis-aligned box it covers once scaled and turned, and keeps
 * the renderer listed in its scene's RenderWorld from onCreate to onDestroy.
 */
#include "platform/render/sprite_renderer.h"

#include <cmath>

#include "platform/object.h"
#include "platform/render/render_world.h"
#include "platform/render/svg_library.h"
#include "platform/scene.h"

namespace cr {

Vec2 SpriteRenderer::localSize() const {
    // One non-zero side is enough to bypass the SVG's own size.
    if (size.x != 0 || size.y != 0 || sprite.empty()) return size;
    const SvgFile& file = svgLibrary(runtime()).get(sprite);
    return file.ok ? file.size * (1.0f / kSvgUnitsPerMetre) : Vec2{};
}

Vec2 SpriteRenderer::boundsSize() const {
    const Vec2 s = localSize();
    const Vec2 scale = object().lossyScale();
    const float w = std::fabs(s.x * scale.x), h = std::fabs(s.y * scale.y);
    // A 2 by 1 box turned 90° has c = 0 and si = 1, so its bounds are 1 by 2.
    const float a = object().rotation() * kDegToRad;
    const float c = std::fabs(std::cos(a)), si = std::fabs(std::sin(a));
    return {w * c + h * si, w * si + h * c};
}

void SpriteRenderer::onCreate() { RenderWorld::of(scene()).add(*this); }
void SpriteRenderer::onDestroy() { RenderWorld::of(scene()).remove(*this); }

}  // namespace cr
