#pragma once
// Rasterised sprites for one SDL renderer, keyed by (sprite, raster size), kept within a byte budget:
// the least recently drawn textures go first, never one drawn in the current frame.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <SDL.h>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/render/raster_jobs.h"
#include "platform/render/raster_size.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

class Runtime;

struct SpriteCacheStats {
    long rasterised = 0;  // SVG rasterisations since the cache was made
    long fromDisk = 0;    // of them, rasters read back from the disk cache instead
    long hits = 0;
    size_t bytes = 0;
    size_t textures = 0;
};

// Where a raster is clear and solid (raster_jobs.h), and its solid block as a texture of its own.
struct SpriteRows : RasterRows {
    SDL_Texture* solid = nullptr;  // the solid block without alpha (owned by the cache), when it is large
    bool stretched = false;        // rasterised out of the SVG's own proportions (RasterSize::stretched)
    bool opaque(SDL_Texture* texture) const;
};

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, Runtime& runtime, size_t budgetBytes);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // A texture of the sprite for drawing at `drawnPixels`, or null (a bad file, or too small to show):
    // of exactly that size when the sprite is new or has kept that size for three frames, else of the
    // nearest 1/32-octave step above it (see raster_size.h).
    SDL_Texture* get(const SpriteName& sprite, Vec2 drawnPixels);
    // Tint and blending for the next draw of `texture` (an opaque picture drawn opaque skips blending).
    void prepare(SDL_Texture* texture, Color tint) const;
    // Where a texture of this cache is clear and where it is solid (null for others).
    const SpriteRows* rows(SDL_Texture* texture) const;
    // The pixels `texture` (a raster of `sprite` from this cache) holds, made again (null for a bad file).
    SurfacePtr pixels(const SpriteName& sprite, SDL_Texture* texture);
    // The SVG's own size in its units (zero when the file is bad).
    Vec2 intrinsicSize(const SpriteName& sprite);
    // Seconds a drawn frame may spend making finished rasters into textures (a backdrop's copy takes 3–5 ms).
    static constexpr double kUploadSeconds = 0.003;
    // Starts a frame: textures used from now on are kept until the next one. Finished rasters become
    // textures for about `uploadSeconds` (at least one); a frame that draws nothing has room for more.
    void beginFrame(double uploadSeconds = kUploadSeconds);
    long frame() const { return frame_; }
    // Seconds of rasterising a frame may spend on sprites never drawn before (0: no limit); the rest wait.
    void setFrameBudget(double seconds) { frameBudget_ = seconds; }
    // A sprite of this frame was left for a later one.
    bool deferred() const { return deferred_; }
    // Rasterises on `workers` threads of its own (0: on the caller's, within the frame budget). A sprite
    // not rasterised yet is drawn from another raster of it already held (scaled), or not at all, until
    // its raster is ready; finished rasters become textures at the start of a frame. With `diskFolder`
    // the workers keep their rasters there for later runs and read them back (raster_disk_cache.h).
    void setWorkers(int workers, const std::filesystem::path& diskFolder = {});
    // Forgets every texture not drawn since `frame` (what an old scene left behind).
    void dropUnusedSince(long frame);
    // A raster not drawn for this many frames while another raster of the same sprite was drawn since is
    // forgotten: the stand-in the scene before left, or a size passed during a zoom.
    static constexpr long kOutgrownFrames = 120;
    void clear();
    const SpriteCacheStats& stats() const { return stats_; }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        size_t bytes = 0;
        long lastFrame = 0;
        std::list<std::string>::iterator age;
    };
    SDL_Texture* find(const std::string& key);
    SDL_Texture* add(const SpriteName& sprite, const std::string& key, RasterSize size);
    SDL_Texture* rasterise(SurfaceRaster raster);  // its textures
    SDL_Texture* upload(const SpriteName& sprite, const std::string& key, RasterSize size, SurfaceRaster raster);
    // With workers: asks for a raster and draws a stand-in meanwhile.
    SDL_Texture* later(const SpriteName& sprite, const std::string& key, RasterSize size);
    void collect(double uploadSeconds);
    void evict();
    void dropOutgrown();
    void release(const std::string& key, const Entry& entry);

    SDL_Renderer* renderer_;
    Runtime& runtime_;
    size_t budget_;
    int maxSide_ = kMaxRasterSide;
    long frame_ = 0;
    double frameBudget_ = 0, rasterSeconds_ = 0;
    bool deferred_ = false;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, int> rastersOf_;          // cached rasters per sprite
    // How long each exact size has been wanted: frames in a row, up to the last one.
    struct Asked {
        long lastFrame = -10;
        int streak = 0;
    };
    static constexpr int kSettleFrames = 3;

    std::unordered_map<std::string, Asked> exactAsked_;
    std::list<std::string> ages_;  // front: most recently used
    std::unordered_set<std::string> failed_;
    std::unordered_map<SDL_Texture*, SpriteRows> rows_;
    SpriteCacheStats stats_;
    std::unique_ptr<RasterJobs> jobs_;
    std::unordered_set<std::string> pending_;            // keys asked of the workers
    std::unordered_map<std::string, std::string> newest_;  // sprite → key of its newest raster
    long generation_ = 0;                                  // clear() makes results in flight stale
    struct SolidLater {
        std::string key;
        SDL_Texture* texture;
        SurfacePtr solid;
    };
    std::deque<SolidLater> solidsLater_;
};

}  // namespace cr
