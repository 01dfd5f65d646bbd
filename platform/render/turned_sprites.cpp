/*
 * Draws turned pictures from a cache, one texture for each combination of source, size, centre,
 * mirroring and rounded angle. draw() fetches or makes the source pixels with sourceOf() and
 * keepSource(), then drawFrom() rounds the angle, calls turn() on a miss and copies the texture to
 * the screen. Sources and turned pictures share one byte count and one budget, which evict()
 * enforces after a draw. Entries in turned_ and keys in ages_ must be added and removed together.
 * beginFrame() has to run between frames, since whatever carries the current frame number is kept.
 */
#include "platform/render/turned_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace cr {
namespace {

constexpr double kMostPixelMoved = 0.25;  // the rounding of an angle moves no pixel further than this

// The farthest corner of a draw from its centre, in pixels.
double reachOf(const TurnedDraw& how) {
    // Whole pixels, as in turn(), so the steps fit the rectangle that is really turned. A 64 by 64
    // picture about its middle has a reach of hypot(32, 32), about 45.25.
    const double w = std::trunc(how.dst.w), h = std::trunc(how.dst.h);
    const double x = std::max<double>(how.centre.x, w - how.centre.x);
    const double y = std::max<double>(how.centre.y, h - how.centre.y);
    return std::hypot(x, y);
}

// Steps in a whole turn for that reach (at least 4, so right angles stay exact).
long stepsFor(double reach) {
    // The circle at that reach is divided into arcs of at most a quarter pixel: 45.25 gives
    // 1137.4, raised to 1140 steps of about 0.316 degrees. A reach below 1 counts as 1, so there
    // are never zero steps to divide by.
    const double steps = std::ceil(2 * std::numbers::pi * std::max(1.0, reach) / kMostPixelMoved / 4) * 4;
    return static_cast<long>(std::min(steps, 1e6));
}

}  // namespace

double TurnedSprites::angleStep(double reach) { return 360.0 / static_cast<double>(stepsFor(reach)); }

SurfacePtr TurnedSprites::turn(SDL_Surface* source, const TurnedDraw& how, SDL_Point& origin) {
    // As the software renderer places a turned copy: the rectangle at whole pixels, the centre exact.
    const int dw = static_cast<int>(how.dst.w), dh = static_cast<int>(how.dst.h);
    // The pixel reads and shifts below hold for ARGB8888 alone; keepSource() converts other
    // formats beforehand.
    if (!source || dw <= 0 || dh <= 0 || source->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    const double cx = how.centre.x, cy = how.centre.y;
    const double rad = how.angle * std::numbers::pi / 180;
    double c = std::cos(rad), s = std::sin(rad);
    // Right angles exactly, so a quarter turn moves whole pixels and samples nothing in between.
    for (double* v : {&c, &s})
        if (std::fabs(*v - std::round(*v)) < 1e-9) *v = std::round(*v);
    // Corners turned clockwise on screen (y down) about the centre give the picture's box.
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {double(dw), 0.0}, {0.0, double(dh)}, {double(dw), double(dh)}}) {
        const double px = x - cx, py = y - cy;
        const double qx = c * px - s * py + cx, qy = s * px + c * py + cy;
        minX = std::min(minX, qx), maxX = std::max(maxX, qx), minY = std::min(minY, qy), maxY = std::max(maxY, qy);
    }
    // A 4 by 2 rectangle turned 90 degrees about (2, 1) spans x from 1 to 3 and y from -1 to 3, so
    // the box is 2 by 4 with its corner at (1, -1).
    const int ox = static_cast<int>(std::floor(minX)), oy = static_cast<int>(std::floor(minY));
    const int bw = static_cast<int>(std::ceil(maxX)) - ox, bh = static_cast<int>(std::ceil(maxY)) - oy;
    if (bw <= 0 || bh <= 0) return nullptr;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888));
    // The source stays locked until the end of the loops; a return added in between would have to
    // unlock it.
    if (!out || SDL_LockSurface(source) != 0) return nullptr;
    const int tw = source->w, th = source->h;
    const double kx = static_cast<double>(tw) / dw, ky = static_cast<double>(th) / dh;
    const bool flipX = how.flip & SDL_FLIP_HORIZONTAL, flipY = how.flip & SDL_FLIP_VERTICAL;
    auto texel = [&](int x, int y) -> Uint32 {
        // Outside the source counts as clear, which blends the picture's border smoothly into its
        // surroundings.
        if (x < 0 || y < 0 || x >= tw || y >= th) return 0;
        return static_cast<const Uint32*>(source->pixels)[static_cast<size_t>(y) * (source->pitch / 4) + x];
    };
    // Screen → source texel is affine: back through the turn (p = R(-angle) q), into the unmirrored
    // rectangle, stretched to the texture; a texel's centre is at +0.5.
    const double mx = flipX ? -kx : kx, my = flipY ? -ky : ky;
    // Constant along a row, so the inner loop needs no further rotation. The signs in mx and my
    // carry the mirroring.
    const double dxu = c * mx, dyu = -s * my;  // one pixel to the right
    for (int v = 0; v < bh; ++v) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + static_cast<size_t>(v) * out->pitch);
        const double qx = ox + 0.5 - cx, qy = oy + v + 0.5 - cy;
        const double px = c * qx + s * qy + cx, py = -s * qx + c * qy + cy;
        // Taking off 0.5 puts whole numbers on texel centres: unturned and unscaled, the first
        // pixel gives exactly 0 and takes texel 0 alone.
        const double sx0 = (flipX ? dw - px : px) * kx - 0.5, sy0 = (flipY ? dh - py : py) * ky - 0.5;
        for (int u = 0; u < bw; ++u) {
            const double sx = sx0 + u * dxu, sy = sy0 + u * dyu;
            // From here on all four neighbours lie outside the source, so the pixel is clear.
            if (sx <= -1 || sy <= -1 || sx >= tw || sy >= th) {
                row[u] = 0;
                continue;
            }
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            // Weights in 1/256ths.
            const int fx = static_cast<int>((sx - x0) * 256), fy = static_cast<int>((sy - y0) * 256);
            const Uint32 p[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1)};
            // The four weights add up to 65536: fx 64 and fy 128 give 24576, 8192, 24576 and 8192.
            const int w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
            // Colours weighted by their alpha as well, so clear texels lend no colour to the edge.
            long long a = 0, r = 0, g = 0, b = 0;
            for (int i = 0; i < 4; ++i) {
                const long long wa = static_cast<long long>(w[i]) * (p[i] >> 24);
                a += wa;
                r += wa * ((p[i] >> 16) & 0xff);
                g += wa * ((p[i] >> 8) & 0xff);
                b += wa * (p[i] & 0xff);
            }
            const Uint32 alpha = static_cast<Uint32>((a + (1 << 15)) >> 16);
            // Also keeps channel() from dividing by zero.
            if (alpha == 0) {
                row[u] = 0;
                continue;
            }
            // Dividing by the summed alpha restores straight colour: half opaque red and half
            // clear gives alpha 128 with red still 255.
            const auto channel = [a](long long sum) { return static_cast<Uint32>(std::min<long long>(255, (sum + a / 2) / a)); };
            row[u] = std::min<Uint32>(alpha, 255) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    SDL_UnlockSurface(source);
    // Counted from the corner of the draw's rectangle; drawFrom() adds the position of dst.
    origin = {ox, oy};
    return out;
}

TurnedSprites::TurnedSprites(SDL_Renderer* renderer, size_t budgetBytes) : renderer_(renderer), budget_(budgetBytes) {
    SDL_RendererInfo info;
    active_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

TurnedSprites::~TurnedSprites() {
    for (auto& [key, e] : turned_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Surface* TurnedSprites::sourceOf(const std::string& key) {
    auto it = sources_.find(key);
    if (it == sources_.end()) return nullptr;
    // Marks the source as used, so evict() leaves it alone in this frame.
    it->second.lastFrame = frame_;
    return it->second.surface.get();
}

SDL_Surface* TurnedSprites::keepSource(const std::string& key, SurfacePtr surface) {
    if (!surface) return nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SurfacePtr argb(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!argb) return nullptr;
        surface = std::move(argb);
    }
    const size_t bytes = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 4;
    stats_.bytes += bytes;
    SDL_Surface* raw = surface.get();
    // Meant for a key not yet held, as draw() ensures: replacing a source would leave the old
    // one's bytes in the count.
    sources_[key] = {std::move(surface), bytes, frame_};
    return raw;
}

bool TurnedSprites::drawFrom(const std::string& sourceKey, SDL_Surface* source, const TurnedDraw& how, Color tint) {
    const long steps = stepsFor(reachOf(how));
    const double step = 360.0 / static_cast<double>(steps);
    // Brings the angle into one turn: with 1140 steps, -90 degrees is step -285 and becomes 855,
    // the same picture as 270 degrees.
    long k = std::lround(how.angle / step) % steps;
    if (k < 0) k += steps;
    char shape[160];
    // Position and tint are left out, so draws that differ only in these share a picture.
    std::snprintf(shape, sizeof shape, "|%dx%d|%.4gx%.4g|%d|%ld/%ld", static_cast<int>(how.dst.w),
                  static_cast<int>(how.dst.h), how.centre.x, how.centre.y, static_cast<int>(how.flip), k, steps);
    const std::string key = sourceKey + shape;
    auto it = turned_.find(key);
    if (it == turned_.end()) {
        TurnedDraw rounded = how;
        // The picture is made for the step's angle and not the one asked for, so it does not
        // depend on which draw came first.
        rounded.angle = static_cast<double>(k) * step;
        SDL_Point offset{};
        SurfacePtr picture = turn(source, rounded, offset);
        if (!picture) return false;
        Entry entry;
        entry.offset = offset;
        entry.w = picture->w;
        entry.h = picture->h;
        entry.texture = SDL_CreateTextureFromSurface(renderer_, picture.get());
        // Failures return before anything is recorded, so ages_ never names a picture that turned_
        // lacks; evict() relies on this.
        if (!entry.texture) return false;
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.bytes = static_cast<size_t>(entry.w) * static_cast<size_t>(entry.h) * 4;
        ages_.push_front(key);
        entry.age = ages_.begin();
        stats_.bytes += entry.bytes;
        ++stats_.made;
        it = turned_.emplace(key, entry).first;
    } else {
        ages_.splice(ages_.begin(), ages_, it->second.age);
    }
    Entry& e = it->second;
    e.lastFrame = frame_;
    // The tint is stored in the shared texture, so each draw sets it anew.
    SDL_SetTextureColorMod(e.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(e.texture, tint.a);
    const SDL_Rect to{static_cast<int>(std::floor(how.dst.x)) + e.offset.x,
                      static_cast<int>(std::floor(how.dst.y)) + e.offset.y, e.w, e.h};
    SDL_RenderCopy(renderer_, e.texture, nullptr, &to);
    ++stats_.drawn;
    // Comes after the copy; the picture just drawn carries this frame's number and survives.
    evict();
    return true;
}

// The least recently drawn pictures go first, never one of this frame; then sources no longer drawn.
void TurnedSprites::evict() {
    while (stats_.bytes > budget_ && !ages_.empty()) {
        auto it = turned_.find(ages_.back());
        // ages_ ends with the oldest, so nothing further forward can be from an earlier frame.
        if (it->second.lastFrame == frame_) break;
        stats_.bytes -= it->second.bytes;
        SDL_DestroyTexture(it->second.texture);
        turned_.erase(it);
        ages_.pop_back();
    }
    if (stats_.bytes <= budget_) return;
    for (auto it = sources_.begin(); it != sources_.end() && stats_.bytes > budget_;) {
        if (it->second.lastFrame == frame_) {
            ++it;
            continue;
        }
        stats_.bytes -= it->second.bytes;
        // The next draw() of this key has to rasterise it again, even if turned pictures of it are
        // still held.
        it = sources_.erase(it);
    }
}

}  // namespace cr
