#pragma once
// Off-screen frames without a display: the scene drawn by SDL's software renderer into a surface of its
// own, then written as a PNG. Used by the headless "shot" action, tests and benchmarks.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/scene_renderer_stats.h"
#include "platform/render/screen_signature.h"

namespace cr {

class GameContext;
class Runtime;
class Scene;

// An RGBA picture read back from a frame or a PNG file.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
    struct Pixel {
        uint8_t r, g, b, a;
    };
    Pixel at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

class OffscreenRenderer {
public:
    OffscreenRenderer(Runtime& runtime, int width, int height);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool ok() const;
    void render(Scene* scene);
    // Asks for what render(scene) would draw, drawing nothing (SceneRenderer::prepare).
    void prepare(Scene* scene);
    // What render(scene) would show, without drawing (see screen_signature.h).
    ScreenSignature signature(Scene* scene);
    // Writes the last frame; false with `error` set when the file cannot be written.
    bool savePng(const std::filesystem::path& file, std::string& error) const;
    Picture picture() const;
    const FrameStats& lastFrame() const;
    long rasterisations() const;
    long rastersFromDisk() const;  // of them, read back from the disk cache
    // Rasterises on background threads as the window does (SceneRenderer::setRasterWorkers).
    void setRasterWorkers(int workers, const std::filesystem::path& diskFolder = {});
    // Spreads new text over frames as the window does (SceneRenderer::setTextBudget).
    void setTextBudget(double seconds);
    bool lastFrameComplete() const;  // false while sprites or text are still to come
    size_t spriteBytes() const;  // held by the sprite cache

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads a PNG; empty picture with `error` set when it cannot.
Picture readPng(const std::filesystem::path& file, std::string& error);

// The run's shot renderer at 1280 × 720, made on first use (its sprite cache stays warm between shots).
OffscreenRenderer& shotRenderer(GameContext& runtime);

}  // namespace cr
