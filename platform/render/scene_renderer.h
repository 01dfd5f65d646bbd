#pragma once
// Draws a scene into an SDL renderer at its output size: letterbox bars, the camera's background, the
// world (terrains and sprites by order, through the active OrthoCamera), then the scene's UI on top.
#include <cstddef>
#include <memory>
#include <vector>

#include <SDL.h>

#include "platform/render/camera_view.h"
#include "platform/render/row_cover.h"
#include "platform/render/scene_renderer_stats.h"
#include "platform/render/screen_signature.h"
#include "platform/render/sprite_cache.h"
#include "platform/render/terrain_mesh.h"
#include "platform/render/text_cache.h"
#include "platform/render/turned_sprites.h"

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
    const TurnedSprites& turned() const { return turned_; }
    // See SpriteCache::setFrameBudget; the window sets one, off-screen shots never do.
    // The window's budget also lets one turned sprite's source be made a frame (TurnedSprites).
    void setRasterBudget(double seconds) {
        sprites_.setFrameBudget(seconds);
        turned_.setSourcesPerFrame(seconds > 0 ? 1 : 0);
    }
    // See SpriteCache::setWorkers; the window rasterises in the background, off-screen shots do not.
    void setRasterWorkers(int workers, const std::filesystem::path& diskFolder = {}) {
        sprites_.setWorkers(workers, diskFolder);
    }
    // See TextCache::setFrameBudget; the window sets one, off-screen shots never do.
    void setTextBudget(double seconds) { text_.setFrameBudget(seconds); }
    // False when the last frame left sprites or text to be drawn by a later one.
    bool lastFrameComplete() const { return !sprites_.deferred() && !text_.deferred() && !turned_.deferred(); }
    // The 16:9 viewport within the current output.
    UiRect viewport() const;

private:
    void clearBars(const SDL_Rect& clip);
    void drawWorld(Scene& scene, const UiRect& viewport, const SDL_Rect& clip);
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
    // A picture placed on screen for this frame (no texture: nothing to draw).
    struct Placed {
        SDL_Texture* texture = nullptr;
        const SpriteName* sprite = nullptr;
        SDL_FRect dst{};       // snapped to whole pixels when drawn unturned
        SDL_FPoint centre{};   // of the turn, relative to dst
        float angle = 0;       // degrees clockwise on screen
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        Color tint;
        const SpriteRows* rows = nullptr;  // set when drawn pixel for pixel
        TerrainMesh* mesh = nullptr;       // a terrain's, built for this frame
        bool earthOpaque = false;
    };
    Placed placeSprite(const SpriteRenderer& sprite, const CameraView& view);
    Placed placeDecal(const WorldDecal& decal, const CameraView& view);
    Placed place(const SpriteDraw& d, const CameraView& view);
    void addCover(const Placed& p, const SDL_Rect& clip, RowCover& cover) const;
    void drawPlaced(const Placed& p, const RowCover& cover, const SDL_Rect& clip);
    Vec2 decalSize(const WorldDecal& decal) const;
    void buildTerrain(TerrainRenderer& terrain, const CameraView& view, TerrainMesh& mesh);
    void addEarthCover(const std::vector<PixelSpan>& earth, const SDL_Rect& clip, RowCover& cover);
    void drawTerrain(const TerrainRenderer& terrain, const TerrainMesh& mesh);
    void drawTriangles(const std::vector<MeshVertex>& mesh, SDL_BlendMode blend);
    void fillSpans(const std::vector<PixelSpan>& spans, const Color& color);

    SDL_Renderer* renderer_;
    Runtime& runtime_;
    SpriteCache sprites_;
    TextCache text_;
    TurnedSprites turned_;
    FrameStats stats_;
    std::vector<TerrainMesh> meshes_;  // one per terrain drawn, reused
    std::vector<int> columnTop_, columnBottom_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<SDL_Rect> rects_;
    std::vector<Placed> placed_;
    struct Copy {
        SDL_Texture* from;
        SDL_BlendMode mode;
        SDL_Rect src, to;
    };
    std::vector<Copy> copies_;  // one picture's parts
    std::vector<RowCover> covers_;
    static constexpr long kTrimAfterFrames = 30;
    // Turned pictures of the car, its wheels and the dashboard needles: a wheel's full turn is about 10 MiB,
    // so a spinning wheel is turned afresh each frame (still far cheaper than SDL's turn) while the slower
    // body and needles are mostly drawn from here.
    static constexpr size_t kTurnedBudgetBytes = 2u << 20;
    const Scene* lastScene_ = nullptr;
    long sceneFrame_ = 0;
    bool trimPending_ = false;
    bool preparing_ = false;
    double uploadSeconds_ = 0;  // prepare's copy time
};

}  // namespace cr
