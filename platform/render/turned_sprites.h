#pragma once
// Turned sprites for SDL's software renderer. Its own turned copy rotates the picture into new temporary
// surfaces on every call (about 0.7 M instructions for a wheel); here the turned picture is made once per
// angle step and kept, then drawn as a plain blended copy. The angle is rounded to steps that move the
// picture's farthest pixel by at most a quarter of a pixel, so the rounding cannot be seen. An accelerated
// renderer turns textures for free and does not use this.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include <SDL.h>

#include "platform/render/raster_jobs.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

struct TurnedSpritesStats {
    long made = 0;  // turned pictures made (cache misses)
    long drawn = 0;
    size_t bytes = 0;  // turned pictures and their sources held
};

// How one picture is drawn turned, as SDL_RenderCopyExF takes it: the whole texture stretched to `dst`,
// mirrored by `flip`, then turned `angle` degrees clockwise on screen about `centre` (relative to dst).
struct TurnedDraw {
    SDL_FRect dst;
    double angle;
    SDL_FPoint centre;
    SDL_RendererFlip flip;
};

class TurnedSprites {
public:
    // The angle step (degrees) for a picture whose farthest pixel lies `reach` pixels from its centre.
    static double angleStep(double reach);
    // The turned picture of `source` (ARGB8888) for `how`, in straight alpha: each pixel is sampled
    // between the source's four nearest pixels. `origin` receives where its top-left pixel goes on screen.
    static SurfacePtr turn(SDL_Surface* source, const TurnedDraw& how, SDL_Point& origin);

    TurnedSprites(SDL_Renderer* renderer, size_t budgetBytes);
    ~TurnedSprites();
    TurnedSprites(const TurnedSprites&) = delete;
    TurnedSprites& operator=(const TurnedSprites&) = delete;

    // True for a software renderer: only then does draw() save anything.
    bool active() const { return active_; }
    void beginFrame() {
        ++frame_;
        sourcesThisFrame_ = 0;
        deferred_ = false;
    }
    // Draws `source`'s picture as SDL_RenderCopyExF would draw a texture of it, tinted. `sourceKey` names
    // the source (a sprite at one raster size); `rasterise` makes its pixels the first time it is needed.
    // False when the picture cannot be made (the caller then draws it the plain way).
    // With a limit set, at most that many sources are made a frame (the window's new scene stays as quick
    // to show as before); a picture whose source has to wait is drawn the plain way meanwhile, and the
    // frame counts as not complete. Off-screen shots set none, so a frame is the same whatever came before.
    void setSourcesPerFrame(int sources) { sourcesPerFrame_ = sources; }
    bool deferred() const { return deferred_; }
    template <class Rasterise>
    bool draw(const std::string& sourceKey, Rasterise&& rasterise, const TurnedDraw& how, Color tint) {
        SDL_Surface* source = sourceOf(sourceKey);
        if (!source) {
            if (sourcesPerFrame_ > 0 && sourcesThisFrame_ >= sourcesPerFrame_) {
                deferred_ = true;
                return false;
            }
            ++sourcesThisFrame_;
            SurfacePtr made = rasterise();
            source = keepSource(sourceKey, std::move(made));
        }
        return source && drawFrom(sourceKey, source, how, tint);
    }
    const TurnedSpritesStats& stats() const { return stats_; }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;  // null: nothing of the picture shows
        SDL_Point offset{};                // top-left relative to the draw's whole-pixel origin
        int w = 0, h = 0;
        size_t bytes = 0;
        long lastFrame = 0;
        std::list<std::string>::iterator age;
    };
    SDL_Surface* sourceOf(const std::string& key);
    SDL_Surface* keepSource(const std::string& key, SurfacePtr surface);
    bool drawFrom(const std::string& sourceKey, SDL_Surface* source, const TurnedDraw& how, Color tint);
    void evict();

    SDL_Renderer* renderer_;
    size_t budget_;
    bool active_ = false;
    long frame_ = 0;
    int sourcesPerFrame_ = 0;  // 0: no limit
    int sourcesThisFrame_ = 0;
    bool deferred_ = false;
    std::unordered_map<std::string, Entry> turned_;
    std::list<std::string> ages_;  // front: most recently drawn
    struct Source {
        SurfacePtr surface;
        size_t bytes = 0;
        long lastFrame = 0;
    };
    std::unordered_map<std::string, Source> sources_;
    TurnedSpritesStats stats_;
};

}  // namespace cr
