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
    stats_.bytes = 0;
    stats_.textures = 0;
}

Vec2 SpriteCache::intrinsicSize(const SpriteName& sprite) {
    const SvgFile& file = svgLibrary(runtime_).get(sprite);
    return file.ok ? file.size : Vec2{};
}

SDL_Texture* SpriteCache::get(const SpriteName& sprite, Vec2 drawnPixels) {
    const SvgFile& file = svgLibrary(runtime_).get(sprite);
    if (!file.ok) return nullptr;
    const RasterSize size = rasterSizeFor(drawnPixels, file.size, maxSide_);
    if (size.w == 0) return nullptr;
    std::string key = sprite.name;
    key += '@';
    key += std::to_string(size.w);
    key += 'x';
    key += std::to_string(size.h);
    if (auto it = entries_.find(key); it != entries_.end()) {
        ++stats_.hits;
        it->second.lastFrame = frame_;
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second.texture;
    }
    if (failed_.contains(sprite.name)) return nullptr;
    SDL_Texture* texture = rasterise(file.text, size);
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
    entries_.emplace(std::move(key), entry);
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
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

void SpriteCache::evict() {
    while (stats_.bytes > budget_ && !ages_.empty()) {
        auto it = entries_.find(ages_.back());
        if (it->second.lastFrame == frame_) break;  // everything older is in use this frame
        stats_.bytes -= it->second.bytes;
        SDL_DestroyTexture(it->second.texture);
        entries_.erase(it);
        ages_.pop_back();
    }
    stats_.textures = entries_.size();
}

}  // namespace cr
