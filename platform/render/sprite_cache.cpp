#include "platform/render/sprite_cache.h"

#include <SDL_image.h>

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
    entries_.clear();
    ages_.clear();
    opaque_.clear();
    rastersOf_.clear();
    exactAsked_.clear();
    stats_.bytes = 0;
    stats_.textures = 0;
}

void SpriteCache::beginFrame() {
    ++frame_;
    // Sizes wanted once during a zoom and never again are forgotten.
    if (frame_ % 64 == 0) std::erase_if(exactAsked_, [&](const auto& e) { return e.second.lastFrame < frame_ - 1; });
}

Vec2 SpriteCache::intrinsicSize(const SpriteName& sprite) {
    const SvgFile& file = svgLibrary(runtime_).get(sprite);
    return file.ok ? file.size : Vec2{};
}

namespace {

// True when no pixel lets the background through (a sky): such a picture needs no blending.
bool fullyOpaque(SDL_Surface* surface) {
    if (!surface->format->Amask) return true;
    if (SDL_LockSurface(surface) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        const auto* row = static_cast<const Uint8*>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(*reinterpret_cast<const Uint32*>(row + static_cast<size_t>(x) * 4), surface->format, &r, &g, &b, &a);
            if (a != 255) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(surface);
    return opaque;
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
    SDL_SetTextureBlendMode(texture, tint.a == 255 && opaque_.contains(texture) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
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
    if (!rastersOf_.contains(sprite.name) || settled) return add(sprite, exactKey, exact);
    const RasterSize step = rasterSizeFor(drawnPixels, file.size, maxSide_, true);
    const std::string stepKey = keyOf(sprite, step);
    if (SDL_Texture* t = find(stepKey)) return t;
    return add(sprite, stepKey, step);
}

SDL_Texture* SpriteCache::add(const SpriteName& sprite, const std::string& key, RasterSize size) {
    SDL_Texture* texture = rasterise(svgLibrary(runtime_).get(sprite).text, size);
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
    const bool opaque = fullyOpaque(surface);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    if (opaque) opaque_.insert(texture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

void SpriteCache::evict() {
    while (stats_.bytes > budget_ && !ages_.empty()) {
        auto it = entries_.find(ages_.back());
        if (it->second.lastFrame == frame_) break;  // everything older is in use this frame
        stats_.bytes -= it->second.bytes;
        opaque_.erase(it->second.texture);
        SDL_DestroyTexture(it->second.texture);
        const std::string sprite = it->first.substr(0, it->first.rfind('@'));
        if (--rastersOf_[sprite] <= 0) rastersOf_.erase(sprite);
        entries_.erase(it);
        ages_.pop_back();
    }
    stats_.textures = entries_.size();
}

}  // namespace cr
