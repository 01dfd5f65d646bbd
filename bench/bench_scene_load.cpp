// Prints what loading a scene costs: file read, JSON parse, object and component build, creation and
// start-up steps, and the old scene's teardown. Usage: bench_scene_load [SCENE...] (default: every scene).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/game_components.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/scene.h"

int main(int argc, char** argv) {
    const auto data = std::filesystem::temp_directory_path() / "craterrun_bench_scene_load";
    std::filesystem::remove_all(data);
    cr::RuntimeConfig config;
    config.dataDir = data;
    config.echoLog = false;
    cr::ScriptActions actions;
    auto game = makeGameRuntime(config, actions);
    cr::Runtime& runtime = *game;

    std::vector<std::string> scenes;
    for (int i = 1; i < argc; ++i) scenes.emplace_back(argv[i]);
    if (scenes.empty())
        for (auto& entry : std::filesystem::directory_iterator(config.assetDir / "scenes"))
            if (entry.path().extension() == ".json") scenes.push_back(entry.path().stem().string());
    std::sort(scenes.begin(), scenes.end());

    constexpr int kRuns = 101;
    std::printf("%-14s %8s %12s %12s %12s\n", "scene", "objects", "first_us", "median_us", "p99_us");
    for (const auto& name : scenes) {
        std::vector<double> us;
        size_t objects = 0;
        for (int i = 0; i < kRuns; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = runtime.loadScene(name);
            const auto t1 = std::chrono::steady_clock::now();
            if (!ok) break;
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            objects = runtime.activeScene()->allObjects().size();
            runtime.frame(1.0 / 60);  // let deferred work (file reads, first physics step) settle between loads
        }
        if (us.empty()) {
            std::printf("%-14s refused: %s\n", name.c_str(), runtime.log().lines().back().c_str());
            continue;
        }
        // The first load of a scene also fills the run's caches (sprite outlines, clips, materials).
        const double first = us.front();
        us.erase(us.begin());
        if (us.empty()) us.push_back(first);
        std::sort(us.begin(), us.end());
        std::printf("%-14s %8zu %12.1f %12.1f %12.1f\n", name.c_str(), objects, first, us[us.size() / 2],
                    us[std::min(us.size() - 1, us.size() * 99 / 100)]);
    }
    std::filesystem::remove_all(data);
    return 0;
}
