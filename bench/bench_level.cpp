// Drives "level_1_1" headless with the forward pedal held for 60 s of game time and prints the real-time
// factor and the cost per frame, split into physics, game logic and rendering (an off-screen 1280×720
// frame each frame). Usage: bench_level [SECONDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/game_components.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/render/offscreen.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "state/save.h"
#include "vehicle/player_move.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    const auto data = std::filesystem::temp_directory_path() / "craterrun_bench_level";
    std::filesystem::remove_all(data);
    cr::RuntimeConfig config;
    config.dataDir = data;
    config.echoLog = false;
    config.seed = 1;
    cr::ScriptActions actions;
    auto game = makeGameRuntime(config, actions);
    cr::Runtime& runtime = *game;

    game::Save record;  // a full tank, so the car drives the whole minute
    record.car_0_5 = 100;
    runtime.prefs().set("Save", game::writeSaveJson(record));
    if (!runtime.loadScene("level_1_1")) {
        std::fprintf(stderr, "cannot load level_1_1\n");
        return 1;
    }
    cr::OffscreenRenderer renderer(runtime, 1280, 720);
    auto* car = runtime.activeScene()->findWithTag("Car")->getComponent<game::PlayerMove>();
    car->moveOxRight();

    const int frames = static_cast<int>(seconds * 60);
    runtime.timings().reset();
    double renderSeconds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        runtime.frame(1.0 / 60);
        cr::ScopedTimer timer(renderSeconds);
        renderer.render(runtime.activeScene());
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto& t = runtime.timings();
    const auto us = [&](double s) { return s / frames * 1e6; };
    std::printf("level_1_1, %d frames (%.0f s of game time), forward held; car reached x = %.1f m\n", frames, seconds,
                car->object().position().x);
    std::printf("real-time factor      %8.1f x  (game seconds per wall second, rendering included)\n", seconds / wall);
    std::printf("physics   per frame   %8.1f us  (%ld steps, %.1f us per step)\n", us(t.physicsSeconds), t.physicsSteps,
                t.physicsSeconds / std::max(1L, t.physicsSteps) * 1e6);
    std::printf("game logic per frame  %8.1f us\n", us(t.logicSeconds));
    std::printf("rendering per frame   %8.1f us  (off-screen 1280x720, software renderer)\n", us(renderSeconds));
    std::printf("whole frame           %8.1f us\n", wall / frames * 1e6);
    std::filesystem::remove_all(data);
    return 0;
}
