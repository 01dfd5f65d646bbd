#pragma once
// Rasterised sprites for one SDL renderer, keyed by (sprite, raster size), kept within a byte budget:
// the least recently drawn textures go first, never one drawn in the current frame.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <SDL.h>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/render/raster_size.h"

namespace cr {

class Runtime;

struct SpriteCacheStats {
    long rasterised = 0;  // SVG rasterisations since the cache was made
    long hits = 0;
    size_t bytes = 0;
    size_t textures = 0;
};

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, Runtime& runtime, size_t budgetBytes);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // A texture of the sprite for drawing at `drawnPixels`, or null (a bad file, or too small to show).
    SDL_Texture* get(const SpriteName& sprite, Vec2 drawnPixels);
    // The SVG's own size in its units (zero when the file is bad).
    Vec2 intrinsicSize(const SpriteName& sprite);
    // Starts a frame: textures used from now on are kept until the next one.
    void beginFrame() { ++frame_; }
    void clear();
    const SpriteCacheStats& stats() const { return stats_; }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        size_t bytes = 0;
        long lastFrame = 0;
        std::list<std::string>::iterator age;
    };
    SDL_Texture* rasterise(const std::string& svg, RasterSize size);
    void evict();

    SDL_Renderer* renderer_;
    Runtime& runtime_;
    size_t budget_;
    int maxSide_ = kMaxRasterSide;
    long frame_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> ages_;  // front: most recently used
    std::unordered_set<std::string> failed_;
    SpriteCacheStats stats_;
};

}  // namespace cr
