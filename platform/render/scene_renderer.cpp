#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/asset_source.h"
#include "platform/object.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/pixel_snap.h"
#include "platform/render/render_world.h"
#include "platform/render/row_cover.h"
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
      text_(renderer, runtime.log(), textBudgetBytes, &runtime.assets(), std::move(systemFonts)),
      turned_(renderer, kTurnedBudgetBytes) {}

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
    turned_.beginFrame();
    if (!preparing_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    }
    const UiRect vp = viewport();
    if (!scene || vp.w < 1 || vp.h < 1) {  // nothing, or minimised
        if (!preparing_) SDL_RenderClear(renderer_);
        return;
    }
    const SDL_Rect clip{static_cast<int>(std::floor(vp.x)), static_cast<int>(std::floor(vp.y)),
                        static_cast<int>(std::ceil(vp.w)), static_cast<int>(std::ceil(vp.h))};
    if (!preparing_) clearBars(clip);
    drawWorld(*scene, vp, clip);
    if (UiInput* ui = sceneUi(*scene)) {
        SdlPainter painter(renderer_, sprites_, text_, vp, !preparing_, &turned_);
        ui->paint(painter);
    }
}

// The letterbox bars in black: the view itself is wholly drawn by the world (or blacked out without one).
void SceneRenderer::clearBars(const SDL_Rect& clip) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const SDL_Rect bars[] = {{0, 0, w, clip.y},
                             {0, clip.y + clip.h, w, h - clip.y - clip.h},
                             {0, clip.y, clip.x, clip.h},
                             {clip.x + clip.w, clip.y, w - clip.x - clip.w, clip.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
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

void SceneRenderer::drawWorld(Scene& scene, const UiRect& vp, const SDL_Rect& clip) {
    RenderWorld& world = RenderWorld::of(scene);
    OrthoCamera* camera = world.activeCamera();
    if (!camera) {
        if (!preparing_) SDL_RenderFillRect(renderer_, &clip);  // black, as the bars
        return;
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
    // Every picture is placed first (asking the caches in drawing order), so what a later one covers is
    // known before the earlier one is drawn.
    placed_.assign(items.size(), Placed{});
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].sprite) placed_[i] = placeSprite(*items[i].sprite, view);
        else if (items[i].decal) placed_[i] = placeDecal(*items[i].decal, view);
    }
    if (preparing_) return;
    // Terrain meshes too, each in a mesh of its own kept from frame to frame.
    size_t terrains = 0;
    for (const Item& item : items) terrains += item.terrain != nullptr;
    if (meshes_.size() < terrains) meshes_.resize(terrains);
    for (size_t i = 0, t = 0; i < items.size(); ++i) {
        if (!items[i].terrain) continue;
        placed_[i].mesh = &meshes_[t++];
        buildTerrain(*items[i].terrain, view, *placed_[i].mesh);
        if (items[i].terrain->earth.a == 255) placed_[i].earthOpaque = true;
    }
    // Rows covered by what is drawn after each picture, from the top of the list down.
    covers_.assign(items.size(), RowCover{});
    RowCover above;
    for (size_t i = items.size(); i-- > 0;) {
        if (placed_[i].rows) covers_[i] = above;  // only a picture drawn pixel for pixel is cut by it
        if (placed_[i].mesh) {
            if (placed_[i].earthOpaque) addEarthCover(placed_[i].mesh->earth, clip, above);
        } else {
            addCover(placed_[i], clip, above);
        }
    }
    stats_.rowsCovered = clip.h;
    above.eachUncovered(clip.y, clip.y + clip.h, [&](int y0, int y1) { stats_.rowsCovered -= y1 - y0; });
    SDL_RenderSetClipRect(renderer_, &clip);
    if (!above.covers(clip.y, clip.y + clip.h)) {
        const Color bg = camera->background;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        above.eachUncovered(clip.y, clip.y + clip.h, [&](int y0, int y1) {
            const SDL_Rect band{clip.x, y0, clip.w, y1 - y0};
            SDL_RenderFillRect(renderer_, &band);
        });
    } else {
        ++stats_.backgroundSkipped;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].terrain) drawTerrain(*items[i].terrain, *placed_[i].mesh);
        else if (placed_[i].texture) drawPlaced(placed_[i], covers_[i], clip);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

SceneRenderer::Placed SceneRenderer::placeSprite(const SpriteRenderer& sprite, const CameraView& view) {
    if (sprite.color.a == 0 || sprite.sprite.empty()) return {};
    const GameObject& object = sprite.object();
    const Vec2 size = sprite.localSize();
    const Vec2 scale = object.lossyScale();
    return place({&sprite.sprite, {size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)}, sprite.pivot,
                  object.position().xy(), object.rotation(), sprite.flipX != (scale.x < 0),
                  sprite.flipY != (scale.y < 0), sprite.color},
                 view);
}

Vec2 SceneRenderer::decalSize(const WorldDecal& decal) const {
    if (decal.size.x != 0 || decal.size.y != 0) return {std::fabs(decal.size.x), std::fabs(decal.size.y)};
    const SvgFile& file = svgLibrary(runtime_).get(decal.sprite);
    return file.ok ? file.size * (1.0f / kSvgUnitsPerMetre) : Vec2{};
}

SceneRenderer::Placed SceneRenderer::placeDecal(const WorldDecal& decal, const CameraView& view) {
    if (decal.color.a == 0 || decal.sprite.empty()) return {};
    ++stats_.decalsDrawn;
    return place({&decal.sprite, decalSize(decal), decal.pivot, decal.position, decal.rotation, decal.flipX,
                  decal.flipY, decal.color},
                 view);
}

SceneRenderer::Placed SceneRenderer::place(const SpriteDraw& d, const CameraView& view) {
    const Vec2 world = d.size;
    const Vec2 origin = d.origin;
    // A circle around the pivot that holds the whole sprite, whatever its rotation.
    const float reach = std::hypot(world.x * std::max(d.pivot.x, 1 - d.pivot.x),
                                   world.y * std::max(d.pivot.y, 1 - d.pivot.y));
    if (!view.sees(origin, reach)) {
        ++stats_.spritesCulled;
        return {};
    }
    const float k = view.pixelsPerUnit();
    const float w = world.x * k, h = world.y * k;
    Placed p;
    p.texture = sprites_.get(*d.sprite, {w, h});
    if (!p.texture || preparing_) return {};
    p.sprite = d.sprite;
    p.tint = d.tint;
    // The pivot mirrors with the picture, so a flipped sprite turns about the same point of the object.
    const float px = (d.flipX ? 1 - d.pivot.x : d.pivot.x) * w;
    const float py = (d.flipY ? d.pivot.y : 1 - d.pivot.y) * h;
    const Vec2 at = view.worldToScreen(origin);
    p.dst = {at.x - px, at.y - py, w, h};
    p.centre = {px, py};
    p.flip = static_cast<SDL_RendererFlip>((d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0));
    p.angle = -d.rotation;  // counter-clockwise in the world, SDL turns clockwise
    if (p.angle == 0 && p.flip == SDL_FLIP_NONE) {
        const SDL_FRect exact = pixelSnapped(p.dst, p.texture);
        int tw = 0, th = 0;
        SDL_QueryTexture(p.texture, nullptr, nullptr, &tw, &th);
        p.dst = exact;
        if (exact.w == static_cast<float>(tw) && exact.h == static_cast<float>(th)) p.rows = sprites_.rows(p.texture);
    }
    return p;
}

// A picture drawn pixel for pixel whose solid block spans the whole view covers the block's rows.
void SceneRenderer::addCover(const Placed& p, const SDL_Rect& clip, RowCover& cover) const {
    if (!p.texture || !p.rows || p.tint.a != 255) return;
    const SpriteRows& r = *p.rows;
    const int x = static_cast<int>(p.dst.x), y = static_cast<int>(p.dst.y);
    if (r.solidRight <= r.solidLeft || x + r.solidLeft > clip.x || x + r.solidRight < clip.x + clip.w) return;
    cover.add(std::max(clip.y, y + r.solidTop), std::min(clip.y + clip.h, y + r.solidBottom));
}

void SceneRenderer::drawPlaced(const Placed& p, const RowCover& cover, const SDL_Rect& clip) {
    SDL_Texture* texture = p.texture;
    const Color tint = p.tint;
    sprites_.prepare(texture, tint);
    ++stats_.spritesDrawn;
    if (p.angle != 0 || p.flip != SDL_FLIP_NONE) {
        if (!drawTurned(turned_, sprites_, *p.sprite, texture, {p.dst, p.angle, p.centre, p.flip}, tint))
            SDL_RenderCopyExF(renderer_, texture, nullptr, &p.dst, p.angle, &p.centre, p.flip);
        return;
    }
    if (!p.rows) {
        SDL_RenderCopyF(renderer_, texture, nullptr, &p.dst);
        return;
    }
    // Pixel for pixel: clear rows are skipped and solid ones copied without blending (a wide backdrop is
    // mostly one or the other); parts outside the view and rows covered by what comes later are left out.
    const int x = static_cast<int>(p.dst.x), y = static_cast<int>(p.dst.y);
    const int tw = static_cast<int>(p.dst.w);
    copies_.clear();
    // Rows [y0, y1) and columns [x0, x1) of the picture, from `from` whose pixel (0, 0) is the picture's
    // (offX, offY).
    auto part = [&](SDL_Texture* from, int offX, int offY, int x0, int y0, int x1, int y1, SDL_BlendMode mode) {
        if (y1 <= y0 || x1 <= x0) return;
        if (x + x1 <= clip.x || x + x0 >= clip.x + clip.w || y + y1 <= clip.y || y + y0 >= clip.y + clip.h) {
            ++stats_.partsSkipped;
            return;
        }
        cover.eachUncovered(std::max(y + y0, clip.y), std::min(y + y1, clip.y + clip.h), [&](int a, int b) {
            const int left = std::max(x0, clip.x - x), right = std::min(x1, clip.x + clip.w - x);
            copies_.push_back({from, mode, {left - offX, a - y - offY, right - left, b - a}, {x + left, a, right - left, b - a}});
        });
    };
    const SpriteRows& r = *p.rows;
    const SDL_BlendMode opaqueMode = tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (r.runs.empty()) part(texture, 0, 0, 0, r.top, tw, r.solidTop, SDL_BLENDMODE_BLEND);
    for (const RasterRows::Run& run : r.runs)
        part(texture, 0, 0, run.x0, run.y0, run.x1, run.y1, run.opaque ? opaqueMode : SDL_BLENDMODE_BLEND);
    part(texture, 0, 0, 0, r.solidTop, r.solidLeft, r.solidBottom, SDL_BLENDMODE_BLEND);
    const bool plain = tint.a == 255 && tint.r == 255 && tint.g == 255 && tint.b == 255;
    if (r.solid && plain)
        part(r.solid, r.solidLeft, r.solidTop, r.solidLeft, r.solidTop, r.solidRight, r.solidBottom, SDL_BLENDMODE_NONE);
    else
        part(texture, 0, 0, r.solidLeft, r.solidTop, r.solidRight, r.solidBottom, opaqueMode);
    part(texture, 0, 0, r.solidRight, r.solidTop, tw, r.solidBottom, SDL_BLENDMODE_BLEND);
    if (r.runs.empty()) part(texture, 0, 0, 0, r.solidBottom, tw, r.bottom, SDL_BLENDMODE_BLEND);
    // The parts do not overlap, so they may go in any order: all plain copies, then all blended ones. The
    // software renderer rebuilds a texture's blitter whenever its blend mode changes, which alternating
    // parts would make it do for every one.
    for (SDL_BlendMode mode : {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND})
        for (const Copy& c : copies_) {
            if (c.mode != mode) continue;
            SDL_SetTextureBlendMode(c.from, mode);
            SDL_RenderCopy(renderer_, c.from, &c.src, &c.to);
        }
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

void SceneRenderer::buildTerrain(TerrainRenderer& terrain, const CameraView& view, TerrainMesh& mesh) {
    mesh.clear();
    const TerrainStyle style{terrain.earth, terrain.grass, terrain.grassWidth, terrain.bottom, terrain.surface};
    buildTerrainMesh(terrain.localPoints(), Affine2::of(terrain.object()), style, view, mesh);
}

// Rows in which the earth's column spans leave no column of the view open (opaque earth only).
void SceneRenderer::addEarthCover(const std::vector<PixelSpan>& earth, const SDL_Rect& clip, RowCover& cover) {
    if (earth.empty()) return;
    const int x0 = clip.x, x1 = clip.x + clip.w;
    columnTop_.assign(static_cast<size_t>(clip.w), std::numeric_limits<int>::max());
    columnBottom_.assign(static_cast<size_t>(clip.w), std::numeric_limits<int>::min());
    for (const PixelSpan& s : earth)
        for (int x = std::max(s.x, x0); x < std::min(s.x + s.w, x1); ++x) {
            int& top = columnTop_[static_cast<size_t>(x - x0)];
            int& bottom = columnBottom_[static_cast<size_t>(x - x0)];
            if (top == std::numeric_limits<int>::max()) {
                top = s.y, bottom = s.y + s.h;
            } else if (s.y <= bottom && s.y + s.h >= top) {
                top = std::min(top, s.y), bottom = std::max(bottom, s.y + s.h);
            } else {
                return;  // a gap in the column: not worth following
            }
        }
    const int top = *std::max_element(columnTop_.begin(), columnTop_.end());
    const int bottom = *std::min_element(columnBottom_.begin(), columnBottom_.end());
    if (top == std::numeric_limits<int>::max()) return;  // a column without earth
    cover.add(std::max(top, clip.y), std::min(bottom, clip.y + clip.h));
}

void SceneRenderer::drawTerrain(const TerrainRenderer& terrain, const TerrainMesh& mesh) {
    const bool opaque = terrain.earth.a == 255 && terrain.grass.a == 255;
    fillSpans(mesh.earth, terrain.earth);
    for (const ColorSpans& band : mesh.bands) fillSpans(band.spans, band.color);
    drawTriangles(mesh.solid, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    drawTriangles(mesh.soft, SDL_BLENDMODE_BLEND);
    stats_.terrainTriangles += static_cast<int>((mesh.solid.size() + mesh.soft.size()) / 3);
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
