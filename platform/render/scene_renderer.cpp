#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/asset_source.h"
#include "platform/object.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/pixel_snap.h"
#include "platform/render/render_world.h"
#include "platform/render/sdl_painter.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/svg_library.h"
#include "platform/render/world_decal.h"
#include "platform/render/terrain_renderer.h"
#include "platform/render/ui_link.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, Runtime& runtime, size_t spriteBudgetBytes,
                             size_t textBudgetBytes, std::future<SystemFontFiles> systemFonts)
    : renderer_(renderer),
      runtime_(runtime),
      sprites_(renderer, runtime, spriteBudgetBytes),
      text_(renderer, runtime.log(), textBudgetBytes, &runtime.assets(), std::move(systemFonts)) {}

UiRect SceneRenderer::viewport() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return letterbox(static_cast<float>(w), static_cast<float>(h));
}

void SceneRenderer::prepare(Scene* scene, double uploadSeconds) {
    preparing_ = true;
    uploadSeconds_ = uploadSeconds;
    render(scene);
    preparing_ = false;
}

void SceneRenderer::render(Scene* scene) {
    stats_ = {};
    sprites_.beginFrame(preparing_ ? uploadSeconds_ : SpriteCache::kUploadSeconds);
    // Rasters of the scene before stay a moment (what the new one shares with it is kept), then go, so
    // memory follows the scene on screen rather than every scene visited.
    if (scene != lastScene_) {
        lastScene_ = scene;
        sceneFrame_ = sprites_.frame();
        trimPending_ = true;
    } else if (trimPending_ && sprites_.frame() - sceneFrame_ >= kTrimAfterFrames) {
        sprites_.dropUnusedSince(sceneFrame_);
        trimPending_ = false;
    }
    text_.beginFrame();
    if (!preparing_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (!scene) return;
    const UiRect vp = viewport();
    if (vp.w < 1 || vp.h < 1) return;  // minimised
    drawWorld(*scene, vp);
    if (UiInput* ui = sceneUi(*scene)) {
        SdlPainter painter(renderer_, sprites_, text_, vp, !preparing_);
        ui->paint(painter);
    }
}

ScreenSignature SceneRenderer::signature(Scene* scene) {
    ScreenSignature sig;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    sig.add(w);
    sig.add(h);
    sig.add(scene);
    if (!scene) return sig;
    const UiRect vp = viewport();
    RenderWorld& world = RenderWorld::of(*scene);
    if (OrthoCamera* camera = world.activeCamera()) {
        const CameraView view = camera->view(vp);
        sig.add(camera->background);
        sig.add(camera->cullingMask);
        sig.add(view.centre);
        sig.add(view.halfHeight);
        for (TerrainRenderer* t : world.terrains()) {
            sig.add(t->order);
            sig.add(t->earth);
            sig.add(t->grass);
            sig.add(t->grassWidth);
            sig.add(t->bottom);
            const Affine2 toWorld = Affine2::of(t->object());
            sig.add(toWorld);
            const auto& points = t->localPoints();
            sig.add(points.size());
            if (!points.empty()) sig.addBytes(points.data(), points.size() * sizeof(Vec2));
        }
        for (SpriteRenderer* s : world.sprites()) {
            const GameObject& o = s->object();
            sig.add(s->sprite.name);
            sig.add(s->size);
            sig.add(s->color);
            sig.add(s->order);
            sig.add(s->flipX);
            sig.add(s->flipY);
            sig.add(s->pivot);
            sig.add(s->renderingLayerMask);
            sig.add(o.position());
            sig.add(o.rotation());
            sig.add(o.lossyScale());
        }
        for (const WorldDecal* d : world.decals()) {
            if (!d->visible) continue;
            sig.add(d->sprite.name);
            sig.add(d->size);
            sig.add(d->pivot);
            sig.add(d->position);
            sig.add(d->rotation);
            sig.add(d->flipX);
            sig.add(d->flipY);
            sig.add(d->color);
            sig.add(d->order);
            sig.add(d->renderingLayerMask);
        }
    }
    if (UiInput* ui = sceneUi(*scene)) {
        SdlPainter measurer(renderer_, sprites_, text_, vp);
        SignaturePainter painter(sig, measurer);
        ui->paint(painter);
    }
    return sig;
}

void SceneRenderer::drawWorld(Scene& scene, const UiRect& vp) {
    RenderWorld& world = RenderWorld::of(scene);
    OrthoCamera* camera = world.activeCamera();
    if (!camera) return;
    const SDL_Rect clip{static_cast<int>(std::floor(vp.x)), static_cast<int>(std::floor(vp.y)),
                        static_cast<int>(std::ceil(vp.w)), static_cast<int>(std::ceil(vp.h))};
    if (!preparing_) {
        SDL_RenderSetClipRect(renderer_, &clip);
        const Color bg = camera->background;
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderFillRect(renderer_, &clip);
    }
    const CameraView view = camera->view(vp);

    // Terrains and sprites in one list by order; equal orders keep the order they were created in.
    struct Item {
        int order;
        SpriteRenderer* sprite;
        TerrainRenderer* terrain;
        const WorldDecal* decal;
    };
    std::vector<Item> items;
    for (auto* t : world.terrains()) items.push_back({t->order, nullptr, t, nullptr});
    // Decals go under the sprites of their order: a ghost of a car stays behind the car.
    for (const WorldDecal* d : world.decals())
        if (d->visible && camera->draws(d->renderingLayerMask)) items.push_back({d->order, nullptr, nullptr, d});
    for (auto* s : world.sprites()) {
        if (!camera->draws(s->renderingLayerMask)) continue;
        items.push_back({s->order, s, nullptr, nullptr});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
    for (const Item& item : items) {
        if (item.sprite)
            drawSprite(*item.sprite, view);
        else if (item.decal)
            drawDecal(*item.decal, view);
        else if (!preparing_)
            drawTerrain(*item.terrain, view);
    }
    if (!preparing_) SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::drawSprite(const SpriteRenderer& sprite, const CameraView& view) {
    if (sprite.color.a == 0 || sprite.sprite.empty()) return;
    const GameObject& object = sprite.object();
    const Vec2 size = sprite.localSize();
    const Vec2 scale = object.lossyScale();
    drawPicture({&sprite.sprite, {size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)}, sprite.pivot,
                 object.position().xy(), object.rotation(), sprite.flipX != (scale.x < 0),
                 sprite.flipY != (scale.y < 0), sprite.color},
                view);
}

Vec2 SceneRenderer::decalSize(const WorldDecal& decal) const {
    if (decal.size.x != 0 || decal.size.y != 0) return {std::fabs(decal.size.x), std::fabs(decal.size.y)};
    const SvgFile& file = svgLibrary(runtime_).get(decal.sprite);
    return file.ok ? file.size * (1.0f / kSvgUnitsPerMetre) : Vec2{};
}

void SceneRenderer::drawDecal(const WorldDecal& decal, const CameraView& view) {
    if (decal.color.a == 0 || decal.sprite.empty()) return;
    drawPicture({&decal.sprite, decalSize(decal), decal.pivot, decal.position, decal.rotation, decal.flipX,
                 decal.flipY, decal.color},
                view);
    ++stats_.decalsDrawn;
}

void SceneRenderer::drawPicture(const SpriteDraw& d, const CameraView& view) {
    const Color tint = d.tint;
    const Vec2 world = d.size;
    const Vec2 origin = d.origin;
    // A circle around the pivot that holds the whole sprite, whatever its rotation.
    const float reach = std::hypot(world.x * std::max(d.pivot.x, 1 - d.pivot.x),
                                   world.y * std::max(d.pivot.y, 1 - d.pivot.y));
    if (!view.sees(origin, reach)) {
        ++stats_.spritesCulled;
        return;
    }
    const float k = view.pixelsPerUnit();
    const float w = world.x * k, h = world.y * k;
    SDL_Texture* texture = sprites_.get(*d.sprite, {w, h});
    if (!texture || preparing_) return;
    const bool flipX = d.flipX, flipY = d.flipY;
    // The pivot mirrors with the picture, so a flipped sprite turns about the same point of the object.
    const float px = (flipX ? 1 - d.pivot.x : d.pivot.x) * w;
    const float py = (flipY ? d.pivot.y : 1 - d.pivot.y) * h;
    const Vec2 at = view.worldToScreen(origin);
    const SDL_FRect dst{at.x - px, at.y - py, w, h};
    const SDL_FPoint centre{px, py};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    sprites_.prepare(texture, tint);
    const float angle = -d.rotation;  // counter-clockwise in the world, SDL turns clockwise
    if (angle == 0 && flip == 0) {
        const SDL_FRect exact = pixelSnapped(dst, texture);
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        const SpriteRows* rows = sprites_.rows(texture);
        if (!rows || exact.w != static_cast<float>(tw) || exact.h != static_cast<float>(th)) {
            SDL_RenderCopyF(renderer_, texture, nullptr, &exact);
        } else {
            // Pixel for pixel: clear rows are skipped and solid ones copied without blending (a wide
            // backdrop is mostly one or the other).
            auto part = [&](int x0, int y0, int x1, int y1, SDL_BlendMode mode) {
                if (y1 <= y0 || x1 <= x0) return;
                const SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
                const SDL_FRect to{exact.x + static_cast<float>(x0), exact.y + static_cast<float>(y0),
                                   static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
                SDL_SetTextureBlendMode(texture, mode);
                SDL_RenderCopyF(renderer_, texture, &src, &to);
            };
            const SpriteRows& r = *rows;
            const SDL_BlendMode opaqueMode = tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            if (r.runs.empty()) part(0, r.top, tw, r.solidTop, SDL_BLENDMODE_BLEND);
            for (const RasterRows::Run& run : r.runs)
                part(run.x0, run.y0, run.x1, run.y1, run.opaque ? opaqueMode : SDL_BLENDMODE_BLEND);
            part(0, r.solidTop, r.solidLeft, r.solidBottom, SDL_BLENDMODE_BLEND);
            const bool plain = tint.a == 255 && tint.r == 255 && tint.g == 255 && tint.b == 255;
            if (r.solid && plain && r.solidRight > r.solidLeft && r.solidBottom > r.solidTop) {
                const SDL_FRect to{exact.x + static_cast<float>(r.solidLeft), exact.y + static_cast<float>(r.solidTop),
                                   static_cast<float>(r.solidRight - r.solidLeft), static_cast<float>(r.solidBottom - r.solidTop)};
                SDL_RenderCopyF(renderer_, r.solid, nullptr, &to);
            } else {
                part(r.solidLeft, r.solidTop, r.solidRight, r.solidBottom,
                     tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            }
            part(r.solidRight, r.solidTop, tw, r.solidBottom, SDL_BLENDMODE_BLEND);
            if (r.runs.empty()) part(0, r.solidBottom, tw, r.bottom, SDL_BLENDMODE_BLEND);
        }
    } else {
        SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, angle, &centre, static_cast<SDL_RendererFlip>(flip));
    }
    ++stats_.spritesDrawn;
}

// Column spans of one colour in one call; opaque colours skip blending.
void SceneRenderer::fillSpans(const std::vector<PixelSpan>& spans, const Color& color) {
    if (spans.empty()) return;
    rects_.resize(spans.size());
    for (size_t i = 0; i < rects_.size(); ++i) rects_[i] = {spans[i].x, spans[i].y, spans[i].w, spans[i].h};
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRects(renderer_, rects_.data(), static_cast<int>(rects_.size()));
    stats_.terrainSpans += static_cast<int>(rects_.size());
}

void SceneRenderer::drawTerrain(TerrainRenderer& terrain, const CameraView& view) {
    mesh_.clear();
    const TerrainStyle style{terrain.earth, terrain.grass, terrain.grassWidth, terrain.bottom, terrain.surface};
    buildTerrainMesh(terrain.localPoints(), Affine2::of(terrain.object()), style, view, mesh_);
    const bool opaque = terrain.earth.a == 255 && terrain.grass.a == 255;
    fillSpans(mesh_.earth, terrain.earth);
    for (const ColorSpans& band : mesh_.bands) fillSpans(band.spans, band.color);
    drawTriangles(mesh_.solid, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    drawTriangles(mesh_.soft, SDL_BLENDMODE_BLEND);
    stats_.terrainTriangles += static_cast<int>((mesh_.solid.size() + mesh_.soft.size()) / 3);
}

void SceneRenderer::drawTriangles(const std::vector<MeshVertex>& mesh, SDL_BlendMode blend) {
    if (mesh.empty()) return;
    vertices_.resize(mesh.size());
    for (size_t i = 0; i < mesh.size(); ++i) {
        const MeshVertex& m = mesh[i];
        vertices_[i] = {{m.position.x, m.position.y}, {m.color.r, m.color.g, m.color.b, m.color.a}, {0, 0}};
    }
    SDL_SetRenderDrawBlendMode(renderer_, blend);
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
}

}  // namespace cr
