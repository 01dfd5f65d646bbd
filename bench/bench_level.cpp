// Drives real level scenes headless with the forward pedal held and prints what a frame costs, each figure
// as the median over runs with its spread (min–max):
//   - the non-drawing frame (no rendering at all in this pass), its physics layer and the physics
//     engine's own step (b2World::Step) alone, and the frame ÷ Step ratio;
//   - the software frame of the same drive at 1280×720, drawn off-screen (a pass of its own);
//   - a level --long K times as long with K times the actors, over the same stretch, against the original.
// Passes alternate their order from run to run so neither always runs on a cold cache.
// Usage: bench_level [--scene NAME] [--seconds S] [--runs N] [--long K] [--no-render]
// Instruction counts: bench/instructions.sh runs the no-render pass under callgrind.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#endif

#include "app/game_components.h"
#include "level/names.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/render/offscreen.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "state/save.h"
#include "vehicle/player_move.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Options {
    std::string scene = "level_1_1";
    double seconds = 30;
    int runs = 5;
    int longFactor = 8;
    bool render = true;
};

struct Drive {
    double frameUs = 0, physicsUs = 0, solverUs = 0, logicUs = 0;
    double renderUs = 0, renderP99Us = 0;
    double startMs = 0;  // loading the level and its first frame
    float carX = 0;
    int frames = 0;
};

// A level `k` times as long: the ground repeated end to end (each copy starting where the last one ended)
// and every actor, slow-motion zone and sign repeated with it; the finish moves to the far end.
json longerLevel(json level, int k) {
    json* land = nullptr;
    for (auto& o : level["objects"])
        if (o.value("name", "") == "Land") land = &o;
    if (!land || k <= 1) return level;
    auto& points = (*land)["components"][0]["points"];
    // The walls at both ends stay at the ends; the run between them repeats.
    const json first = points.front(), last = points.back();
    std::vector<json> run(points.begin() + 1, points.end() - 1);
    const float x0 = run.front()[0], y0 = run.front()[1], x1 = run.back()[0], y1 = run.back()[1];
    const float dx = x1 - x0, dy = y1 - y0;
    json tiled = json::array({first});
    for (int c = 0; c < k; ++c)
        for (size_t i = (c == 0 ? 0 : 1); i < run.size(); ++i)
            tiled.push_back({run[i][0].get<float>() + c * dx, run[i][1].get<float>() + c * dy});
    tiled.push_back({last[0].get<float>() + (k - 1) * dx, last[1].get<float>() + (k - 1) * dy});
    points = tiled;
    json copies = json::array();
    for (auto& o : level["objects"]) {
        if (!o.contains("position") || o.contains("set") || o.value("name", "") == "Land") continue;
        if (o.value("name", "") == "Finish") {
            o["position"] = {o["position"][0].get<float>() + (k - 1) * dx, o["position"][1].get<float>() + (k - 1) * dy};
            continue;
        }
        for (int c = 1; c < k; ++c) {
            json copy = o;
            copy["position"] = {o["position"][0].get<float>() + c * dx, o["position"][1].get<float>() + c * dy};
            copies.push_back(copy);
        }
    }
    for (auto& c : copies) level["objects"].push_back(c);
    return level;
}

struct Assets {
    fs::path dir;
    // A folder that links to the shipped assets, with one extra scene.
    Assets(const fs::path& root, const std::string& name, const json& scene) : dir(root / "assets") {
        const fs::path shipped = cr::RuntimeConfig{}.assetDir;
        fs::create_directories(dir / "scenes");
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(shipped / "scenes"))
            fs::create_symlink(entry.path(), dir / "scenes" / entry.path().filename());
        fs::remove(dir / "scenes" / (name + ".json"));
        std::ofstream(dir / "scenes" / (name + ".json")) << scene.dump();
    }
};

// One drive of `seconds` from the start of `scene`; `render` draws each frame off-screen and times it.
Drive drive(const std::string& scene, double seconds, bool render, const fs::path& assets, const fs::path& data) {
    fs::remove_all(data);
    cr::RuntimeConfig config;
    if (!assets.empty()) config.assetDir = assets;
    config.dataDir = data;
    config.echoLog = false;
    config.seed = 1;
    cr::ScriptActions actions;
    auto game = makeGameRuntime(config, actions);
    cr::Runtime& runtime = *game;
    game::Save record;  // a full tank, so the car keeps driving
    record.car_0_5 = 100;
    record.car_0_6 = 100;
    runtime.prefs().set("Save", game::writeSaveJson(record));
    Drive out;
    const auto loadStart = Clock::now();
    if (!runtime.loadScene(scene)) {
        std::fprintf(stderr, "cannot load %s\n", scene.c_str());
        std::exit(1);
    }
    std::unique_ptr<cr::OffscreenRenderer> renderer;
    if (render) renderer = std::make_unique<cr::OffscreenRenderer>(runtime, 1280, 720);
    auto* car = runtime.activeScene()->findWithTag(game::tags::kCar)->getComponent<game::PlayerMove>();
    car->moveOxRight();
    out.frames = static_cast<int>(seconds * 60);
    runtime.timings().reset();
    std::vector<double> draws;
    double frameSeconds = 0;
    for (int i = 0; i < out.frames; ++i) {
        {
            cr::ScopedTimer timer(frameSeconds);
            runtime.frame(1.0 / 60);
        }
        if (i == 0) {
            // The first frame builds the physics world: it belongs to the start, not to the per-frame cost.
            out.startMs = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();
            runtime.timings().reset();
            frameSeconds = 0;
            CALLGRIND_ZERO_STATS;  // under callgrind, instruction counts start here too
        }
        if (renderer && i > 0) {
            const auto start = Clock::now();
            renderer->render(runtime.activeScene());
            draws.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    const auto& t = runtime.timings();
    const auto us = [&](double s) { return s / (out.frames - 1) * 1e6; };
    out.frameUs = us(frameSeconds);
    out.physicsUs = us(t.physicsSeconds);
    out.solverUs = us(t.solverSeconds);
    out.logicUs = us(t.logicSeconds);
    if (!draws.empty()) {
        // The first frames rasterise every sprite: the warm frames are what a player sees each frame.
        std::vector<double> warm(draws.begin() + std::min<size_t>(draws.size() - 1, 30), draws.end());
        std::sort(warm.begin(), warm.end());
        out.renderUs = warm[warm.size() / 2];
        out.renderP99Us = warm[std::min(warm.size() - 1, warm.size() * 99 / 100)];
    }
    out.carX = car->object().position().x;
    fs::remove_all(data);
    return out;
}

struct Spread {
    double median, lo, hi;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}
void line(const char* what, const std::vector<double>& values, const char* unit) {
    const Spread s = spread(values);
    std::printf("  %-34s %9.2f %-3s  (%.2f .. %.2f, spread %+.1f%% / %+.1f%%)\n", what, s.median, unit, s.lo, s.hi,
                s.median > 0 ? 100 * (s.lo / s.median - 1) : 0, s.median > 0 ? 100 * (s.hi / s.median - 1) : 0);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--scene") o.scene = next();
        else if (a == "--seconds") o.seconds = std::max(1.0, std::atof(next()));
        else if (a == "--runs") o.runs = std::max(1, std::atoi(next()));
        else if (a == "--long") o.longFactor = std::max(1, std::atoi(next()));
        else if (a == "--no-render") o.render = false;
        else {
            std::fprintf(stderr, "usage: bench_level [--scene NAME] [--seconds S] [--runs N] [--long K] [--no-render]\n");
            return 2;
        }
    }
    const fs::path root = fs::temp_directory_path() / ("craterrun_bench_level_" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::ifstream in(fs::path(cr::RuntimeConfig{}.assetDir) / "scenes" / (o.scene + ".json"));
    const json original = json::parse(in, nullptr, false);
    if (original.is_discarded()) {
        std::fprintf(stderr, "cannot read the scene %s\n", o.scene.c_str());
        return 1;
    }
    const std::string longName = o.scene;  // same name: the same rewards and rules, only longer
    Assets longAssets(root / "long", longName, longerLevel(original, o.longFactor));

    std::vector<double> start, frame, physics, solver, logic, ratio, layerRatio, render, renderP99, longFrame, longRatio;
    float carX = 0;
    for (int r = 0; r < o.runs; ++r) {
        // Alternate which pass runs first.
        std::vector<std::function<void()>> passes;
        Drive plain, drawn, longer;
        passes.push_back([&] { plain = drive(o.scene, o.seconds, false, {}, root / "data"); });
        if (o.render) passes.push_back([&] { drawn = drive(o.scene, o.seconds, true, {}, root / "data"); });
        if (o.longFactor > 1) passes.push_back([&] { longer = drive(longName, o.seconds, false, longAssets.dir, root / "data"); });
        if (r % 2) std::reverse(passes.begin(), passes.end());
        for (auto& p : passes) p();
        start.push_back(plain.startMs);
        frame.push_back(plain.frameUs);
        physics.push_back(plain.physicsUs);
        solver.push_back(plain.solverUs);
        logic.push_back(plain.logicUs);
        ratio.push_back(plain.frameUs / plain.solverUs);
        layerRatio.push_back(plain.physicsUs / plain.solverUs);
        if (o.longFactor > 1) {
            longFrame.push_back(longer.frameUs);
            longRatio.push_back(longer.frameUs / plain.frameUs);
        }
        if (o.render) {
            render.push_back(drawn.renderUs);
            renderP99.push_back(drawn.renderP99Us);
        }
        carX = plain.carX;
    }
    std::printf("%s, %d runs of %.0f s of game time (%d frames), forward held; the car reached x = %.1f m\n",
                o.scene.c_str(), o.runs, o.seconds, static_cast<int>(o.seconds * 60), carX);
    line("headless start: load + first frame", start, "ms");
    std::printf("no-render pass, per frame:\n");
    line("whole frame (no drawing)", frame, "us");
    line("  physics layer", physics, "us");
    line("  b2World::Step alone", solver, "us");
    line("  game logic", logic, "us");
    line("whole frame / b2World::Step", ratio, "x");
    line("physics layer / b2World::Step", layerRatio, "x");
    if (o.render) {
        std::printf("render pass (off-screen 1280x720, software renderer), per warm frame:\n");
        line("software frame, median", render, "us");
        line("software frame, p99", renderP99, "us");
    }
    if (o.longFactor > 1) {
        std::printf("%dx as long with %dx the actors, same %.0f s stretch:\n", o.longFactor, o.longFactor, o.seconds);
        line("whole frame (no drawing)", longFrame, "us");
        line("long / original", longRatio, "x");
    }
    fs::remove_all(root);
    return 0;
}
