#include "platform/render/sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/render/svg_library.h"
#include "platform/runtime.h"

namespace cr {

SpriteCache::SpriteCache(SDL_Renderer* renderer, Runtime& runtime, size_t budgetBytes)
    : renderer_(renderer), runtime_(runtime), budget_(budgetBytes) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxSide_ = std::min({maxSide_, info.max_texture_width, info.max_texture_height});
}

SpriteCache::~SpriteCache() { clear(); }

void SpriteCache::clear() {
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
    for (auto& [texture, rows] : rows_)
        if (rows.solid) SDL_DestroyTexture(rows.solid);
    entries_.clear();
    ages_.clear();
    rows_.clear();
    rastersOf_.clear();
    exactAsked_.clear();
    stats_.bytes = 0;
    stats_.textures = 0;
}

void SpriteCache::dropUnusedSince(long frame) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastFrame >= frame) {
            ++it;
            continue;
        }
        stats_.bytes -= it->second.bytes;
        if (auto r = rows_.find(it->second.texture); r != rows_.end()) {
            if (r->second.solid) SDL_DestroyTexture(r->second.solid);
            rows_.erase(r);
        }
        SDL_DestroyTexture(it->second.texture);
        const std::string sprite = it->first.substr(0, it->first.rfind('@'));
        if (--rastersOf_[sprite] <= 0) rastersOf_.erase(sprite);
        ages_.erase(it->second.age);
        it = entries_.erase(it);
    }
    stats_.textures = entries_.size();
}

void SpriteCache::beginFrame() {
    ++frame_;
    rasterSeconds_ = 0;
    deferred_ = false;
    // Sizes wanted once during a zoom and never again are forgotten.
    if (frame_ % 64 == 0) std::erase_if(exactAsked_, [&](const auto& e) { return e.second.lastFrame < frame_ - 1; });
}

Vec2 SpriteCache::intrinsicSize(const SpriteName& sprite) {
    const SvgFile& file = svgLibrary(runtime_).get(sprite);
    return file.ok ? file.size : Vec2{};
}

namespace {

// True when no pixel lets the background through (a sky): such a picture needs no blending.
// Which rows hold anything, and the largest block of nearly full-width rows that is wholly opaque (its
// columns may stop short of the anti-aliased edges), so a drawn sprite skips its clear rows and copies its
// solid block without blending.
SpriteRows rowsOf(SDL_Surface* surface) {
    const int w = surface->w, h = surface->h;
    SpriteRows rows{0, h, 0, h, 0, w};
    if (!surface->format->Amask) return rows;
    if (SDL_LockSurface(surface) != 0) return {0, h, 0, 0, 0, 0};
    const Uint32 mask = surface->format->Amask;
    constexpr int kEdge = 3;  // columns at each side that may be soft
    struct Row {
        bool any = false, solid = false;
        int left = 0, right = 0;  // the opaque run [left, right)
    };
    std::vector<Row> info(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                         static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        Row& r = info[static_cast<size_t>(y)];
        int x = 0;
        bool any = false;
        while (x < w && (px[x] & mask) != mask) any = any || (px[x] & mask) != 0, ++x;
        r.left = x;
        while (x < w && (px[x] & mask) == mask) ++x;
        r.right = x;
        any = any || r.right > r.left;
        for (; x < w && !any; ++x) any = (px[x] & mask) != 0;
        r.any = any;
        r.solid = r.right > r.left && r.left <= kEdge && r.right >= w - kEdge;
    }
    SDL_UnlockSurface(surface);
    while (rows.top < rows.bottom && !info[static_cast<size_t>(rows.top)].any) ++rows.top;
    while (rows.bottom > rows.top && !info[static_cast<size_t>(rows.bottom - 1)].any) --rows.bottom;
    rows.solidTop = rows.solidBottom = rows.top;
    rows.solidLeft = 0;
    rows.solidRight = 0;
    for (int y = rows.top; y < rows.bottom;) {
        if (!info[static_cast<size_t>(y)].solid) {
            ++y;
            continue;
        }
        int end = y, left = 0, right = w;
        while (end < rows.bottom && info[static_cast<size_t>(end)].solid) {
            left = std::max(left, info[static_cast<size_t>(end)].left);
            right = std::min(right, info[static_cast<size_t>(end)].right);
            ++end;
        }
        if (end - y > rows.solidBottom - rows.solidTop) {
            rows.solidTop = y, rows.solidBottom = end;
            rows.solidLeft = left, rows.solidRight = right;
        }
        y = end;
    }
    return rows;
}

std::string keyOf(const SpriteName& sprite, RasterSize size) {
    std::string key = sprite.name;
    key += '@';
    key += std::to_string(size.w);
    key += 'x';
    key += std::to_string(size.h);
    return key;
}

}  // namespace

void SpriteCache::prepare(SDL_Texture* texture, Color tint) const {
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    auto it = rows_.find(texture);
    const bool opaque = it != rows_.end() && it->second.opaque(texture);
    SDL_SetTextureBlendMode(texture, tint.a == 255 && opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

const SpriteRows* SpriteCache::rows(SDL_Texture* texture) const {
    auto it = rows_.find(texture);
    return it == rows_.end() ? nullptr : &it->second;
}

bool SpriteRows::opaque(SDL_Texture* texture) const {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    return solidTop == 0 && solidBottom == h && solidLeft == 0 && solidRight == w;
}

SDL_Texture* SpriteCache::find(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    ++stats_.hits;
    it->second.lastFrame = frame_;
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return it->second.texture;
}

SDL_Texture* SpriteCache::get(const SpriteName& sprite, Vec2 drawnPixels) {
    const SvgFile& file = svgLibrary(runtime_).get(sprite);
    if (!file.ok) return nullptr;
    const RasterSize exact = rasterSizeFor(drawnPixels, file.size, maxSide_, false);
    if (exact.w == 0) return nullptr;
    const std::string exactKey = keyOf(sprite, exact);
    if (SDL_Texture* t = find(exactKey)) return t;
    if (failed_.contains(sprite.name)) return nullptr;
    // New sprites and sprites that have settled on a size get it exactly; sizes on the move share steps.
    Asked& asked = exactAsked_[exactKey];
    if (asked.lastFrame != frame_) asked.streak = asked.lastFrame == frame_ - 1 ? asked.streak + 1 : 1;
    asked.lastFrame = frame_;
    const bool settled = asked.streak >= kSettleFrames;
    if (!rastersOf_.contains(sprite.name)) {
        // A sprite never drawn yet waits for a later frame once this one has spent its rasterising time
        // (a new scene appears over a few frames instead of stalling one).
        if (frameBudget_ > 0 && rasterSeconds_ >= frameBudget_) {
            deferred_ = true;
            return nullptr;
        }
        return add(sprite, exactKey, exact);
    }
    const bool spent = frameBudget_ > 0 && rasterSeconds_ >= frameBudget_;
    if (settled && !spent) return add(sprite, exactKey, exact);
    const RasterSize step = rasterSizeFor(drawnPixels, file.size, maxSide_, true);
    const std::string stepKey = keyOf(sprite, step);
    if (SDL_Texture* t = find(stepKey)) {
        if (settled) deferred_ = true;  // the exact size comes in a later frame
        return t;
    }
    if (spent) {
        deferred_ = true;
        return nullptr;
    }
    return add(sprite, stepKey, step);
}

SDL_Texture* SpriteCache::add(const SpriteName& sprite, const std::string& key, RasterSize size) {
    const auto start = std::chrono::steady_clock::now();
    SDL_Texture* texture = rasterise(svgLibrary(runtime_).get(sprite).text, size);
    rasterSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!texture) {
        failed_.insert(sprite.name);
        runtime_.log().write("error: sprite assets/" + sprite.path() + " cannot be rasterised: " + SDL_GetError() +
                             "; it is not drawn");
        return nullptr;
    }
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    ages_.push_front(key);
    Entry entry{texture, static_cast<size_t>(w) * static_cast<size_t>(h) * 4, frame_, ages_.begin()};
    if (const SpriteRows* r = rows(texture); r && r->solid)
        entry.bytes += static_cast<size_t>(r->solidRight - r->solidLeft) * static_cast<size_t>(r->solidBottom - r->solidTop) * 4;
    stats_.bytes += entry.bytes;
    entries_.emplace(key, entry);
    ++rastersOf_[sprite.name];
    exactAsked_.erase(key);
    stats_.textures = entries_.size();
    evict();
    return texture;
}

SDL_Texture* SpriteCache::rasterise(const std::string& svg, RasterSize size) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, size.w, size.h);
    SDL_RWclose(rw);
    if (!surface) return nullptr;
    ++stats_.rasterised;
    // The rasteriser's byte order (ABGR) differs from the screen's (XRGB): every blit would convert pixel
    // by pixel through the software renderer's slow generic path. ARGB textures take its fast copy and blend.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
            SDL_FreeSurface(surface);
            surface = argb;
        }
    }
    SpriteRows rows = rowsOf(surface);
    const bool opaque = rows.solidTop == 0 && rows.solidBottom == surface->h && rows.solidLeft == 0 &&
                        rows.solidRight == surface->w;
    // A wholly opaque raster (a sky) needs no alpha at all: one texture that copies fast, no second one.
    if (opaque) {
        if (SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0)) {
            SDL_FreeSurface(surface);
            surface = rgb;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    // The solid block again without an alpha channel: the software renderer copies that as fast as memory
    // moves, three times faster than an opaque copy with alpha and ten times faster than a blend.
    const int blockW = rows.solidRight - rows.solidLeft, blockH = rows.solidBottom - rows.solidTop;
    if (texture && !opaque && blockW * blockH >= kSolidBlockPixels) {
        if (SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, blockW, blockH, 32, SDL_PIXELFORMAT_RGB888)) {
            SDL_Rect from{rows.solidLeft, rows.solidTop, blockW, blockH};
            SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
            if (SDL_BlitSurface(surface, &from, rgb, nullptr) == 0) rows.solid = SDL_CreateTextureFromSurface(renderer_, rgb);
            SDL_FreeSurface(rgb);
            if (rows.solid) SDL_SetTextureBlendMode(rows.solid, SDL_BLENDMODE_NONE);
        }
    }
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    rows_[texture] = rows;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

void SpriteCache::evict() {
    while (stats_.bytes > budget_ && !ages_.empty()) {
        auto it = entries_.find(ages_.back());
        if (it->second.lastFrame == frame_) break;  // everything older is in use this frame
        stats_.bytes -= it->second.bytes;
        if (auto r = rows_.find(it->second.texture); r != rows_.end()) {
            if (r->second.solid) SDL_DestroyTexture(r->second.solid);
            rows_.erase(r);
        }
        SDL_DestroyTexture(it->second.texture);
        const std::string sprite = it->first.substr(0, it->first.rfind('@'));
        if (--rastersOf_[sprite] <= 0) rastersOf_.erase(sprite);
        entries_.erase(it);
        ages_.pop_back();
    }
    stats_.textures = entries_.size();
}

}  // namespace cr
