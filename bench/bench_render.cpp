// Cost of drawing a level-sized scene off-screen at 1280 × 720 (SDL's software renderer, as the headless
// "shot" uses): a few hundred sprites, a 300 m terrain, parallax layers and an in-level UI, with the camera
// driving along the level. Prints the cold first frame (every sprite rasterised) and the median and p99
// of warm frames; then the time from process start to the first frame of the game binary on its main menu
// (headless, one frame, with and without drawing it).
// Usage: bench_render [frames]   (default 600)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "platform/object.h"
#include "platform/platform_setup.h"
#include "platform/render/offscreen.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Both values are milliseconds, because each caller fills its samples from durations counted in
// std::milli.
struct Figures {
    double median, p99;
};

// Takes the samples by value, so sorting leaves the caller's vector in its order. Needs at least
// one sample; benchFrames passes ten or more and benchStartUp fifteen. The median is the upper
// middle one when n is even. The p99 is the nearest rank, ceil(0.99 n), less one for the index:
// 600 samples give (59400 + 99) / 100 - 1 = 593, and 15 samples give 14, the slowest.
Figures summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {v[n / 2], v[std::min(n - 1, (n * 99 + 99) / 100 - 1)]};
}

// Fields in extra are copied last, so they add to the three set here or replace them. It has to be
// a JSON object, since the loop asks each entry for its key; the sky passes its size this way.
json sprite(const std::string& file, int order = 0, json extra = json::object()) {
    json c = json::object();
    c["type"] = "SpriteRenderer";
    c["sprite"] = file;
    c["order"] = order;
    for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
    return c;
}

// Components and children must arrive as JSON arrays. levelScene spells out json::array around
// even a single element, because a bare brace list holding one json value can be read as a copy of
// it instead of a one-element array.
json object(const std::string& name, float x, float y, json components, json children = json::array(),
            float rotation = 0) {
    json o = json::object();
    o["name"] = name;
    o["position"] = json::array({x, y});
    o["rotation"] = rotation;
    o["components"] = std::move(components);
    o["children"] = std::move(children);
    return o;
}

json rect(float x, float y, float w, float h) {
    json r = json::object();
    r["type"] = "RectTransform";
    r["anchoredPosition"] = json::array({x, y});
    r["sizeDelta"] = json::array({w, h});
    return r;
}

json image(const std::string& file) {
    json c = json::object();
    c["type"] = "Image";
    c["sprite"] = file;
    return c;
}

json text(const std::string& t, float size) {
    json c = json::object();
    c["type"] = "Text";
    c["text"] = t;
    c["fontSize"] = size;
    return c;
}

// Unlike object(), this writes no position or rotation: a UI element is placed by the
// RectTransform among its components, and the gauge needles get their rotation added afterwards.
json uiObject(const std::string& name, json components, json children = json::array()) {
    json o = json::object();
    o["name"] = name;
    o["components"] = std::move(components);
    o["children"] = std::move(children);
    return o;
}

// Depends on x alone and stays within 1.6 of zero, so the terrain, the props and the moving car
// can each call it and agree on the height without sharing any state.
float ground(float x) { return 1.2f * std::sin(x * 0.21f) + 0.4f * std::sin(x * 0.77f); }

// A level like the real ones: what a player meets along 300 m.
json levelScene() {
    json objects = json::array();
    json camera = json::object();
    camera["type"] = "OrthoCamera";
    objects.push_back(object("Main Camera", 4, 1, json::array({camera}),
                             json::array({object("Sky", 0, 0, json::array({sprite("background/sky.svg", -100,
                                                                                   json{{"size", {21.4, 12.04}}})}))})));
    // The tag goes to whatever was pushed last, so this has to follow the camera's push_back
    // directly.
    objects.back()["tag"] = "MainCamera";
    // Fourteen copies at a spacing of 24 put the last at x = 312, beyond the terrain's end at 290.
    for (int i = 0; i < 14; ++i) {
        objects.push_back(object("Mountains_" + std::to_string(i), i * 24.0f, 0.5f, json::array({sprite("background/mountains_far.svg", -90)})));
        objects.push_back(object("Hills_" + std::to_string(i), i * 24.0f, -1.5f, json::array({sprite("background/hills_near.svg", -80)})));
    }
    // The chain runs 2 below ground(x), so a crate placed at ground(x) - 1.5 has its origin 0.5
    // above the line. Steps of 0.5 are exact in float, so x goes from -10 to 290 and gives 601
    // points.
    json points = json::array();
    for (float x = -10; x <= 290.01f; x += 0.5f) points.push_back(json::array({x, ground(x) - 2}));
    json chain = json::object();
    chain["type"] = "EdgeChainCollider";
    chain["points"] = points;
    json terrain = json::object();
    terrain["type"] = "TerrainRenderer";
    objects.push_back(object("Land", 0, 0, json::array({chain, terrain})));
    // Starts at 29 for the sky, 14 mountains and 14 hills already added. From here the count is
    // kept by hand, one increment for each sprite pushed, and reaches 381; a new sprite needs its
    // own increment or the printed figure drifts.
    int sprites = 29;
    // 60 crates, 20 barrels, 10 beams.
    for (int i = 0; i < 60; ++i) {
        const float x = 12 + i * 4.5f;
        // The tilt i * 7 % 20 cycles through whole degrees from 0 to 19 (0, 7, 14, 1, 8 and so
        // on), so neighbouring crates are drawn at different angles.
        objects.push_back(object("Crate_" + std::to_string(i), x, ground(x) - 1.5f, json::array({sprite("props/crate.svg")}), json::array(),
                                 static_cast<float>(i * 7 % 20)));
        ++sprites;
    }
    for (int i = 0; i < 20; ++i) {
        const float x = 20 + i * 13.0f;
        objects.push_back(object("Barrel_" + std::to_string(i), x, ground(x) - 1.5f, json::array({sprite("props/barrel.svg")})));
        ++sprites;
    }
    for (int i = 0; i < 10; ++i) {
        const float x = 30 + i * 25.0f;
        objects.push_back(object("Beam_" + std::to_string(i), x, ground(x) - 1.0f, json::array({sprite("props/beam.svg")}), json::array(), 5));
        ++sprites;
    }
    // 20 walking aliens of six parts, 12 soldiers of eleven.
    for (int i = 0; i < 20; ++i) {
        const float x = 15 + i * 13.7f, y = ground(x) - 1.4f;
        json parts = json::array();
        for (const char* part : {"walker_head", "walker_arm", "walker_leg", "walker_leg", "walker_wheel"}) {
            // parts.size() is read before the push, so it is the index of the part being added:
            // the head gets offset 0 and rotation 0, the wheel, fifth in the list, offset 0.2 and
            // rotation 40.
            parts.push_back(object(part, 0.05f * parts.size(), 0.1f, json::array({sprite(std::string("alien/") + part + ".svg", 1)}), json::array(),
                                   10.0f * static_cast<float>(parts.size())));
            ++sprites;
        }
        objects.push_back(object("Walker_" + std::to_string(i), x, y, json::array({sprite("alien/walker_body.svg", 2)}), parts));
        ++sprites;
    }
    for (int i = 0; i < 12; ++i) {
        const float x = 25 + i * 21.0f, y = ground(x) - 1.0f;
        json parts = json::array();
        for (const char* part : {"ragdoll_head", "ragdoll_upper_arm", "ragdoll_upper_arm", "ragdoll_lower_arm", "ragdoll_lower_arm",
                                 "ragdoll_thigh", "ragdoll_thigh", "ragdoll_shin", "ragdoll_shin", "ragdoll_head"}) {
            // The same index trick fans the limbs out downwards: the tenth part sits at (0.27,
            // -0.9), turned by -63. Parts listed twice share one SVG file but are separate
            // objects.
            parts.push_back(object(part, 0.03f * parts.size(), -0.1f * parts.size(), json::array({sprite(std::string("alien/") + part + ".svg", 1)}), json::array(),
                                   -7.0f * static_cast<float>(parts.size())));
            ++sprites;
        }
        objects.push_back(object("Soldier_" + std::to_string(i), x, y, json::array({sprite("alien/ragdoll_torso.svg", 2)}), parts));
        ++sprites;
    }
    // The car, driven along by the benchmark.
    json car = json::array();
    for (const char* part : {"car/turbo.svg", "car/retro_armor_1.svg", "car/retro_armor_2.svg", "car/gun.svg", "car/cutter.svg",
                             "car/retro_armor_0.svg", "car/retro_wheel.svg", "car/retro_wheel.svg", "car/flame_1.svg"}) {
        // Spreads the nine parts from x = -1 to x = 0.6 relative to the body, in list order. The
        // file path doubles as the object's name.
        car.push_back(object(part, 0.2f * static_cast<float>(car.size()) - 1, 0, json::array({sprite(part, 4)})));
        ++sprites;
    }
    // The name matters as well as the tag below: benchFrames looks this object up as "Car" to move
    // it.
    objects.push_back(object("Car", 0, 0, json::array({sprite("car/retro_body.svg", 3)}), car));
    ++sprites;
    objects.back()["tag"] = "Car";
    // The in-level screen: three gauges with needles, five driving buttons, pause, a progress bar, labels.
    json ui = json::array();
    const char* gauges[] = {"ui/gauge_speed.svg", "ui/gauge_fuel.svg", "ui/gauge_turbo.svg"};
    for (int i = 0; i < 3; ++i) {
        json needle = uiObject("Needle", json::array({rect(0, 40, 24, 110), image("ui/needle.svg")}));
        // Gives the three needles -30, 0 and 30, so each is drawn at a different angle.
        needle["rotation"] = 30 * i - 30;
        ui.push_back(uiObject(std::string("Gauge_") + std::to_string(i), json::array({rect(-300 + 300.0f * i, -400, 260, 260), image(gauges[i])}),
                              json::array({needle})));
    }
    const char* buttons[] = {"ui/pedal_gas.svg", "ui/pedal_brake.svg", "ui/tilt_up.svg", "ui/tilt_down.svg", "ui/turbo_button.svg"};
    // buttons, bx and by are read with one index, so their order must match: the turbo button,
    // last, lands at (820, -60). Adding a button means extending all three and the loop bound of
    // 5.
    const float bx[] = {820, -820, -620, 620, 820};
    const float by[] = {-350, -380, -380, -380, -60};
    for (int i = 0; i < 5; ++i) ui.push_back(uiObject(std::string("Button_") + std::to_string(i), json::array({rect(bx[i], by[i], 200, 200), image(buttons[i])})));
    ui.push_back(uiObject("Pause", json::array({rect(860, 470, 120, 120), image("ui/pause_button.svg")})));
    ui.push_back(uiObject("Progress", json::array({rect(0, 480, 800, 40), image("ui/progress_back.svg")}),
                          json::array({uiObject("Marker", json::array({rect(100, 0, 60, 40), image("ui/progress_car.svg")}))})));
    ui.push_back(uiObject("Bullets", json::array({rect(-700, 470, 400, 60), text("Пули: 12", 44)})));
    ui.push_back(uiObject("Money", json::array({rect(-700, 400, 400, 60), text("Деньги: 350", 44)})));
    json canvas = json::object();
    canvas["type"] = "Canvas";
    objects.push_back(uiObject("Canvas", json::array({canvas}), ui));
    // ui.size() counts the twelve direct children of the canvas; the three needles and the
    // progress marker are nested deeper and are not in that number.
    std::printf("level: %d sprites, %zu terrain points over 300 m, %zu UI elements\n", sprites, points.size(), ui.size());
    json scene = json::object();
    scene["objects"] = objects;
    return scene;
}

// A folder whose assets are the game's own, with the benchmark's scene added.
fs::path benchAssets(const fs::path& root) {
    const fs::path assets = root / "assets";
    // A real scenes folder, not a link, so the benchmark's scene is written here while the game's
    // own asset folder stays untouched. The other entries are linked instead of copied.
    fs::create_directories(assets / "scenes");
    for (const auto& entry : fs::directory_iterator(CRATERRUN_ASSET_DIR))
        if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before loadScene reads it.
    std::ofstream(assets / "scenes" / "BenchLevel.json") << levelScene().dump();
    return assets;
}

// The component types are registered before the scene is loaded, because the scene file names its
// components by type. After that every frame goes the same way: place the car and camera, step the
// runtime, then time the render alone.
void benchFrames(const fs::path& root, int frames) {
    cr::RuntimeConfig config;
    config.assetDir = benchAssets(root);
    config.dataDir = root / "data";
    config.echoLog = false;
    cr::Runtime runtime(config);
    cr::registerPlatformComponents(runtime.registry());
    registerGameComponents(runtime.registry());
    cr::ScriptActions actions;
    cr::installPlatform(runtime, actions);
    if (!runtime.loadScene("BenchLevel")) {
        std::printf("the benchmark scene was refused: %s\n", runtime.log().lines().back().c_str());
        std::exit(1);
    }
    cr::Scene& scene = *runtime.activeScene();
    cr::GameObject* camera = scene.find("Main Camera");
    cr::GameObject* car = scene.find("Car");
    cr::OffscreenRenderer shot(runtime, 1280, 720);
    // Derives the position from the frame number, so runs with the same count follow the same
    // path. Frame 60 is at 15 m, the default 600 frames end at 150 m, and frame 1120 wraps back to
    // 0. Setting both positions anew before each step keeps the camera 4 ahead of the car.
    auto place = [&](int frame) {
        const float x = std::fmod(frame * 0.25f, 280.0f);  // 15 m/s along the level
        car->setPosition({x, ground(x) - 1.2f, 0});
        camera->setPosition({x + 4, ground(x) - 0.3f, -10});
    };
    place(0);
    runtime.frame(1.0 / 60);
    // The clock starts after runtime.frame, so the step's own cost is left out here and in the
    // warm loop.
    auto start = Clock::now();
    shot.render(&scene);
    const double cold = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Must be read before the warm loop: the last line printed subtracts it from the final count
    // to show how many rasterisations came after the first frame.
    const long coldRasters = shot.rasterisations();
    std::vector<double> ms;
    double drawn = 0;
    for (int i = 1; i <= frames; ++i) {
        place(i);
        runtime.frame(1.0 / 60);
        start = Clock::now();
        shot.render(&scene);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        drawn += shot.lastFrame().spritesDrawn;
    }
    const Figures warm = summarise(ms);
    std::printf("cold first frame          %8.2f ms   (%ld SVG rasterisations)\n", cold, coldRasters);
    std::printf("warm frames, median       %8.2f ms\n", warm.median);
    std::printf("warm frames, p99          %8.2f ms   (%d frames, %.0f sprites drawn a frame on average, "
                "%ld rasterisations after the first)\n",
                warm.p99, frames, drawn / frames, shot.rasterisations() - coldRasters);
}

// Wall time of one run of the game binary, from before it starts until it has exited.
double runOnce(const std::string& binary, const std::vector<std::string>& args) {
    // Starting the clock before fork makes the figure include process creation and program
    // loading, and stopping it after waitpid includes the shutdown.
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    // execv returns only on failure; the child then leaves with 127, which the parent reports as a
    // failed run. Using _exit there keeps the child from flushing printf text it inherited in the
    // parent's buffer.
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stderr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // A failed run would give a meaninglessly short time, so it ends the whole benchmark. A child
    // killed by a signal has no exit code and is shown as -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%s exited with status %d\n", binary.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        std::exit(1);
    }
    return ms;
}

void benchStartUp(const fs::path& root, const char* self) {
    // Expects the game two levels up from this program's resolved path: build/bench/bench_render
    // looks for build/craterrun.
    const fs::path binary = fs::canonical(fs::path(self)).parent_path().parent_path() / "craterrun";
    if (!fs::exists(binary)) {
        std::printf("no game binary at %s; start-up not measured\n", binary.string().c_str());
        return;
    }
    const fs::path script = root / "shot.txt";
    std::ofstream(script) << "0 shot " << (root / "first.png").string() << "\n";
    const std::vector<std::string> base{"--headless", "--scene", "Main", "--frames", "1", "--data-dir", (root / "run").string()};
    std::vector<std::string> drawn = base;
    drawn.insert(drawn.end(), {"--script", script.string()});
    runOnce(binary, base);  // warms the file cache
    std::vector<double> plain, shot;
    // Alternating the two kinds of run spreads a slow spell of the machine over both sets, so
    // their medians stay comparable.
    for (int i = 0; i < 15; ++i) {
        plain.push_back(runOnce(binary, base));
        shot.push_back(runOnce(binary, drawn));
    }
    std::printf("start to first frame, Main, headless   median %7.1f ms   (process start to exit, 15 runs)\n",
                summarise(plain).median);
    std::printf("start to first drawn frame (PNG)       median %7.1f ms   (the same with 'shot' at frame 0)\n",
                summarise(shot).median);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and the lower bound turns that, like a negative
    // count, into 10, so summarise never gets an empty vector.
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const fs::path root = fs::temp_directory_path() / ("craterrun_bench_render_" + std::to_string(::getpid()));
    fs::create_directories(root);
    benchFrames(root, frames);
    benchStartUp(root, argv[0]);
    std::error_code ec;
    // remove_all deletes the symbolic links themselves without following them, so the game's
    // assets survive. The error_code form keeps a failed clean-up from throwing.
    fs::remove_all(root, ec);
    return 0;
}
