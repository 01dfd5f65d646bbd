#pragma once
// Draws a scene into an SDL renderer at its output size: letterbox bars, the camera's background, the
// world (terrains and sprites by order, through the active OrthoCamera), then the scene's UI on top.
#include <cstddef>
#include <memory>
#include <vector>

#include <SDL.h>

#include "platform/render/camera_view.h"
#include "platform/render/scene_renderer_stats.h"
#include "platform/render/screen_signature.h"
#include "platform/render/sprite_cache.h"
#include "platform/render/terrain_mesh.h"
#include "platform/render/text_cache.h"

namespace cr {

class Runtime;
class Scene;
class SpriteRenderer;
class TerrainRenderer;
struct WorldDecal;

class SceneRenderer {
public:
    // `systemFonts`: see TextCache.
    SceneRenderer(SDL_Renderer* renderer, Runtime& runtime, size_t spriteBudgetBytes, size_t textBudgetBytes,
                  std::future<SystemFontFiles> systemFonts = {});

    // Draws the active state of `scene` (null: bars and black); does not present.
    void render(Scene* scene);
    // Asks the caches for every sprite and line render(scene) would draw, and draws nothing: a new scene's
    // rasters start, and lastFrameComplete() says whether it could now be drawn whole. Finished rasters
    // become textures for about `uploadSeconds` (a frame that draws nothing has time for twice the copies).
    void prepare(Scene* scene, double uploadSeconds = 2 * SpriteCache::kUploadSeconds);
    // What render(scene) would show now, without drawing it.
    ScreenSignature signature(Scene* scene);
    const FrameStats& lastFrame() const { return stats_; }
    const SpriteCache& sprites() const { return sprites_; }
    // See SpriteCache::setFrameBudget; the window sets one, off-screen shots never do.
    void setRasterBudget(double seconds) { sprites_.setFrameBudget(seconds); }
    // See SpriteCache::setWorkers; the window rasterises in the background, off-screen shots do not.
    void setRasterWorkers(int workers, const std::filesystem::path& diskFolder = {}) {
        sprites_.setWorkers(workers, diskFolder);
    }
    // See TextCache::setFrameBudget; the window sets one, off-screen shots never do.
    void setTextBudget(double seconds) { text_.setFrameBudget(seconds); }
    // False when the last frame left sprites or text to be drawn by a later one.
    bool lastFrameComplete() const { return !sprites_.deferred() && !text_.deferred(); }
    // The 16:9 viewport within the current output.
    UiRect viewport() const;

private:
    void drawWorld(Scene& scene, const UiRect& viewport);
    // One picture in the world: a sprite renderer's or a decal's.
    struct SpriteDraw {
        const SpriteName* sprite;
        Vec2 size;  // world units, positive
        Vec2 pivot;
        Vec2 origin;
        float rotation;  // degrees, counter-clockwise
        bool flipX, flipY;
        Color tint;
    };
    void drawSprite(const SpriteRenderer& sprite, const CameraView& view);
    void drawDecal(const WorldDecal& decal, const CameraView& view);
    void drawPicture(const SpriteDraw& d, const CameraView& view);
    Vec2 decalSize(const WorldDecal& decal) const;
    void drawTerrain(TerrainRenderer& terrain, const CameraView& view);
    void drawTriangles(const std::vector<MeshVertex>& mesh, SDL_BlendMode blend);
    void fillSpans(const std::vector<PixelSpan>& spans, const Color& color);

    SDL_Renderer* renderer_;
    Runtime& runtime_;
    SpriteCache sprites_;
    TextCache text_;
    FrameStats stats_;
    TerrainMesh mesh_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<SDL_Rect> rects_;
    static constexpr long kTrimAfterFrames = 30;
    const Scene* lastScene_ = nullptr;
    long sceneFrame_ = 0;
    bool trimPending_ = false;
    bool preparing_ = false;
    double uploadSeconds_ = 0;  // prepare's copy time
};

}  // namespace cr
