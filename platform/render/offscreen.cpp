/*
 * Draws scenes into a memory surface through SDL's software renderer and hands the pixels out as a
 * PNG or a Picture. The constructor builds surface, renderer and SceneRenderer in that order, each
 * needing the one before; if the renderer cannot be made, the scene renderer stays null and the
 * drawing and statistics methods fall back to doing nothing or to default values. Call render
 * before savePng or picture, as both read whatever the surface holds.
 */
#include "platform/render/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/render/scene_renderer.h"
#include "platform/runtime.h"

namespace cr {
namespace {

constexpr size_t kShotSpriteBudget = 96u << 20;
constexpr size_t kShotTextBudget = 16u << 20;

// Converts to RGBA byte order whatever the source format; the caller still owns `surface`. A
// failed conversion gives an empty picture.
Picture pictureOf(SDL_Surface* surface) {
    Picture out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be larger than width * 4, while Picture
    // packs its rows without gaps.
    for (int y = 0; y < rgba->h; ++y)
        SDL_memcpy(out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                   static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                   static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace

struct OffscreenRenderer::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
    FrameStats none;
    // The renderer draws into the surface, so the surface is freed last.
    ~Impl() {
        scene.reset();  // textures before their renderer
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

OffscreenRenderer::OffscreenRenderer(Runtime& runtime, int width, int height) : impl_(std::make_unique<Impl>()) {
    // No alpha channel: a frame is opaque, and blending must not leave it slightly see-through.
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!impl_->renderer) {
        runtime.log().write(std::string("error: no off-screen renderer: ") + SDL_GetError());
        return;
    }
    // SDL reads this hint when a texture is created, so it is set before the scene renderer
    // exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    impl_->scene = std::make_unique<SceneRenderer>(impl_->renderer, runtime, kShotSpriteBudget, kShotTextBudget);
}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::ok() const { return impl_->scene != nullptr; }

size_t OffscreenRenderer::spriteBytes() const { return impl_->scene ? impl_->scene->sprites().stats().bytes : 0; }

ScreenSignature OffscreenRenderer::signature(Scene* scene) {
    return impl_->scene ? impl_->scene->signature(scene) : ScreenSignature{};
}

void OffscreenRenderer::prepare(Scene* scene) {
    if (impl_->scene) impl_->scene->prepare(scene);
}

void OffscreenRenderer::render(Scene* scene) {
    if (!impl_->scene) return;
    impl_->scene->render(scene);
    // SDL may queue draw commands; flushing puts them into the surface before its pixels are read.
    SDL_RenderFlush(impl_->renderer);
}

bool OffscreenRenderer::savePng(const std::filesystem::path& file, std::string& error) const {
    if (!impl_->surface) {
        error = "no off-screen frame";
        return false;
    }
    if (IMG_SavePNG(impl_->surface, file.string().c_str()) != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

Picture OffscreenRenderer::picture() const { return impl_->surface ? pictureOf(impl_->surface) : Picture{}; }

// `none` lives in Impl so that the returned reference stays valid without a scene renderer.
const FrameStats& OffscreenRenderer::lastFrame() const { return impl_->scene ? impl_->scene->lastFrame() : impl_->none; }

void OffscreenRenderer::setRasterWorkers(int workers, const std::filesystem::path& diskFolder) {
    if (impl_->scene) impl_->scene->setRasterWorkers(workers, diskFolder);
}

void OffscreenRenderer::setTextBudget(double seconds) {
    if (impl_->scene) impl_->scene->setTextBudget(seconds);
}

// True without a scene renderer: nothing is still to come, so a caller drawing until complete does
// not wait forever.
bool OffscreenRenderer::lastFrameComplete() const { return !impl_->scene || impl_->scene->lastFrameComplete(); }

long OffscreenRenderer::rasterisations() const { return impl_->scene ? impl_->scene->sprites().stats().rasterised : 0; }

long OffscreenRenderer::rastersFromDisk() const { return impl_->scene ? impl_->scene->sprites().stats().fromDisk : 0; }

Picture readPng(const std::filesystem::path& file, std::string& error) {
    SDL_Surface* surface = IMG_Load(file.string().c_str());
    if (!surface) {
        error = IMG_GetError();
        return {};
    }
    Picture out = pictureOf(surface);
    SDL_FreeSurface(surface);
    // The file loaded but gave no pixels, so the conversion's error is reported.
    if (out.rgba.empty()) error = SDL_GetError();
    return out;
}

OffscreenRenderer& shotRenderer(GameContext& runtime) {
    struct Holder {
        std::unique_ptr<OffscreenRenderer> renderer;
    };
    auto& holder = runtime.shared<Holder>();
    // Made once and kept even if its setup failed, so callers can check ok(); a later call does
    // not try again.
    if (!holder.renderer) holder.renderer = std::make_unique<OffscreenRenderer>(Runtime::of(runtime), 1280, 720);
    return *holder.renderer;
}

}  // namespace cr
