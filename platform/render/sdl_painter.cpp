/*
 * Paints UI calls through SDL. Each rectangle goes from canvas units to output pixels, its picture
 * or line of text comes from the shared caches at that pixel size, and SDL then copies it under
 * the clip on top of the stack. A painter that does not draw still makes the cache requests, so
 * rasters can start before a frame is shown. The renderer's clip belongs to the painter from
 * construction to destruction, and pushes and pops are meant to pair.
 */
#include "platform/render/sdl_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/render/pixel_snap.h"

namespace cr {
namespace {

// Rectangles that do not meet give a zero-sized one at a's corner, so a clip pushed inside it
// stays empty too.
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &out)) out = {a.x, a.y, 0, 0};
    return out;
}

}  // namespace

bool drawTurned(TurnedSprites& turned, SpriteCache& sprites, const SpriteName& sprite, SDL_Texture* texture,
                const TurnedDraw& how, Color tint) {
    if (!turned.active()) return false;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // The texture may be a stand-in of another size: its own size names its pixels.
    std::string key = sprite.name;
    // A raster of "car" at 64 by 32 pixels gets the key "car@64x32", with an "s" added when
    // stretched, so turned pictures of different rasters stay apart.
    key += '@' + std::to_string(w) + 'x' + std::to_string(h);
    if (const SpriteRows* r = sprites.rows(texture); r && r->stretched) key += 's';
    // The pixels are passed as a function, so the SVG is rasterised again only if draw asks for
    // them.
    return turned.draw(key, [&] { return sprites.pixels(sprite, texture); }, how, tint);
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, SpriteCache& sprites, TextCache& text, const UiRect& viewport,
                       bool draws, TurnedSprites* turned)
    : renderer_(renderer),
      sprites_(sprites),
      text_(text),
      turned_(turned),
      viewport_(viewport),
      scale_(viewport.w / kCanvasWidth),
      draws_(draws) {
    // The viewport itself is the outermost clip: nothing of the UI spills into the letterbox bars.
    const int x0 = static_cast<int>(std::floor(viewport.x)), y0 = static_cast<int>(std::floor(viewport.y));
    // Edges round outwards: x 0.5 and width 1279 give 0 to 1280, so a partly covered pixel column
    // is kept. The stack must hold this entry before applyClip reads its top.
    clips_.push_back({x0, y0, static_cast<int>(std::ceil(viewport.x + viewport.w)) - x0,
                      static_cast<int>(std::ceil(viewport.y + viewport.h)) - y0});
    applyClip();
}

// Lifts the clip, so whatever is drawn after the painter is gone can reach the whole output.
SdlPainter::~SdlPainter() {
    if (draws_) SDL_RenderSetClipRect(renderer_, nullptr);
}

// One scale serves both axes. With a 1280 wide viewport at (0, 40) it is 2/3, so {300, 150, 90,
// 30} becomes {200, 140, 60, 20}.
SDL_FRect SdlPainter::toPixels(const UiRect& r) const {
    return {viewport_.x + r.x * scale_, viewport_.y + r.y * scale_, r.w * scale_, r.h * scale_};
}

void SdlPainter::applyClip() {
    if (draws_) SDL_RenderSetClipRect(renderer_, &clips_.back());
}

void SdlPainter::pushClip(const UiRect& rect) {
    const SDL_FRect f = toPixels(rect);
    const int x0 = static_cast<int>(std::floor(f.x)), y0 = static_cast<int>(std::floor(f.y));
    const SDL_Rect r{x0, y0, std::max(0, static_cast<int>(std::ceil(f.x + f.w)) - x0),
                     std::max(0, static_cast<int>(std::ceil(f.y + f.h)) - y0)};
    // Intersecting with the current top means a nested clip can only shrink the area, never reopen
    // what an outer one closed.
    clips_.push_back(intersect(clips_.back(), r));
    applyClip();
}

void SdlPainter::popClip() {
    if (clips_.size() > 1) clips_.pop_back();  // the viewport clip stays, whatever the UI does
    applyClip();
}

void SdlPainter::fillRect(const UiRect& rect, Color c) {
    if (c.a == 0 || !draws_) return;
    const SDL_FRect r = toPixels(rect);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &r);
}

void SdlPainter::drawSprite(const SpriteName& sprite, const UiRect& rect, Color tint, float rotationDeg, Vec2 pivot) {
    if (tint.a == 0) return;
    const SDL_FRect r = toPixels(rect);
    // A negative width or height still asks for a positive raster size. The request comes before
    // the draws_ test, so a painter that draws nothing still gets the raster started.
    SDL_Texture* texture = sprites_.get(sprite, {std::fabs(r.w), std::fabs(r.h)});
    if (!texture || !draws_) return;
    // The texture is shared by each draw of this raster, so tint and blend mode are set again
    // before every copy.
    sprites_.prepare(texture, tint);
    if (rotationDeg == 0) {
        const SDL_FRect exact = pixelSnapped(r, texture);
        SDL_RenderCopyF(renderer_, texture, nullptr, &exact);
        return;
    }
    // Counter-clockwise on screen is a negative angle for SDL, whose y points down.
    const SDL_FPoint centre{pivot.x * r.w, pivot.y * r.h};
    if (turned_ && drawTurned(*turned_, sprites_, sprite, texture, {r, -rotationDeg, centre, SDL_FLIP_NONE}, tint)) return;
    SDL_RenderCopyExF(renderer_, texture, nullptr, &r, -rotationDeg, &centre, SDL_FLIP_NONE);
}

void SdlPainter::text(const std::string& utf8, const UiRect& rect, float fontSize, Color color, TextAlign align,
                      bool wrap, bool bold) {
    // Written as a negation so that a NaN font size is turned away along with zero and negative
    // ones.
    if (utf8.empty() || color.a == 0 || !(fontSize > 0)) return;
    const SDL_FRect r = toPixels(rect);
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale_)));
    // Zero stands for no wrapping, so a wrapped line in a very narrow rectangle asks for at least
    // 1 pixel.
    const int wrapPixels = wrap ? std::max(1, static_cast<int>(r.w)) : 0;
    const TextTexture t = text_.get(utf8, pixelSize, bold, wrapPixels, align);
    if (!t.texture || !draws_) return;
    float x = r.x;
    const float w = static_cast<float>(t.w);
    // Text 80 pixels wide in a rectangle at x 100, width 200, starts at 160 when centred and at
    // 220 when right-aligned.
    if (align == TextAlign::Center) x = r.x + (r.w - w) / 2;
    if (align == TextAlign::Right) x = r.x + r.w - w;
    // Whole pixels keep glyph edges crisp.
    const SDL_FRect dst{std::round(x), std::round(r.y + (r.h - static_cast<float>(t.h)) / 2), w, static_cast<float>(t.h)};
    // Colour is not part of the cache request, so one texture serves every colour and is tinted at
    // each draw.
    SDL_SetTextureColorMod(t.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t.texture, color.a);
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

void SdlPainter::drawText(const std::string& utf8, const UiRect& rect, float fontSize, Color color, TextAlign align,
                          bool wrap) {
    text(utf8, rect, fontSize, color, align, wrap, false);
}

void SdlPainter::drawBoldText(const std::string& utf8, const UiRect& rect, float fontSize, Color color,
                              TextAlign align, bool wrap) {
    text(utf8, rect, fontSize, color, align, wrap, true);
}

Vec2 SdlPainter::measureText(const std::string& utf8, float fontSize) {
    // Measured at the size it will be drawn, so layout and pixels agree.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale_)));
    const Vec2 px = text_.measure(utf8, pixelSize, false);
    // Back to canvas units: 90 pixels at a scale of 2/3 are 135 units.
    return px * (1.0f / scale_);
}

}  // namespace cr
