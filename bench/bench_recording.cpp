// What recording every attempt and showing the best run's ghost cost: drives "level_1_1" headless for
// SECONDS of game time (the pedal held, a tilt tapped twice a second) on a runtime without the run
// recorder, on one with it, and on one with it and the ghost of an earlier drive beside the car, several
// rounds each, and prints the best real time per frame of each, the differences, and the size of the
// recording it wrote and of its pose section. With "render", every frame is also drawn off-screen at
// 1280 × 720 (the ghost's pictures then count too). Usage: bench_recording [SECONDS] [ROUNDS] [render]
// Instruction counts per frame of each: bench/recording_instructions.sh (callgrind, inclusive counts of
// framesWithoutRecorder, framesRecording and framesWithGhost).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_components.h"
#include "level/attempt_tape.h"
#include "level/level_ui.h"
#include "platform/platform_setup.h"
#include "platform/prefs.h"
#include "platform/render/offscreen.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "state/level_records.h"
#include "state/save.h"

namespace {

enum class Mode { Bare, Recorder, Ghost };

std::unique_ptr<cr::OffscreenRenderer> renderer;  // drawing each frame too, when asked

void play(cr::Runtime& runtime, cr::Button& tilt, int frames) {
    for (int f = 0; f < frames; ++f) {
        if (f % 30 == 0) tilt.press();
        if (f % 30 == 10) tilt.release();
        runtime.frame(1.0 / 60.0);
        if (renderer) renderer->render(runtime.activeScene());
    }
}
// One function per mode, so that callgrind counts each on its own (noipa: never merged, never inlined).
[[gnu::noipa]] void framesWithoutRecorder(cr::Runtime& r, cr::Button& tilt, int frames) { play(r, tilt, frames); }
[[gnu::noipa]] void framesRecording(cr::Runtime& r, cr::Button& tilt, int frames) { play(r, tilt, frames); }
[[gnu::noipa]] void framesWithGhost(cr::Runtime& r, cr::Button& tilt, int frames) { play(r, tilt, frames); }

bool ghostShown = false;

// `best`: a recording kept as the level's best run, which the level shows as the ghost (Mode::Ghost).
double drive(Mode mode, int frames, const std::filesystem::path& data, bool draw,
             const std::filesystem::path& best = {}) {
    const bool recorder = mode != Mode::Bare;
    std::filesystem::remove_all(data);
    if (mode == Mode::Ghost) {
        std::filesystem::create_directories(data / "runs");
        std::filesystem::copy_file(best, data / "runs" / "level_1_1.best.crrun");
    }
    cr::RuntimeConfig config;
    config.dataDir = data;
    config.echoLog = false;
    config.seed = 1;
    cr::ScriptActions actions;
    std::unique_ptr<cr::Runtime> runtime;
    if (recorder) {
        runtime = makeGameRuntime(config, actions);
    } else {
        runtime = cr::makePlatformRuntime(config, actions);
        registerGameComponents(runtime->registry());
    }
    game::Save record;  // a full tank, so the car drives the whole time
    record.car_0_5 = 100;
    runtime->prefs().set("Save", game::writeSaveJson(record));
    if (mode == Mode::Ghost) {  // the level counts as finished, so its best run shows as the ghost
        game::LevelRecords records;
        records.levels["level_1_1"] = {1, 60, 1, 1};
        records.store(runtime->prefs());
    }
    if (!runtime->loadScene("level_1_1")) std::exit(1);
    auto button = [&](const char* path) { return runtime->activeScene()->findPath(path, nullptr)->getComponent<cr::Button>(); };
    button("/Screen/Gas")->press();
    cr::Button& tilt = *button("/Screen/TiltUp");
    if (draw) renderer = std::make_unique<cr::OffscreenRenderer>(*runtime, 1280, 720);
    const auto start = std::chrono::steady_clock::now();
    switch (mode) {
        case Mode::Bare: framesWithoutRecorder(*runtime, tilt, frames); break;
        case Mode::Recorder: framesRecording(*runtime, tilt, frames); break;
        case Mode::Ghost: framesWithGhost(*runtime, tilt, frames); break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    renderer.reset();
    if (mode == Mode::Ghost) {
        auto* level = runtime->activeScene()->findComponent<game::LevelUI>();
        ghostShown = level && level->ghost();
    }
    runtime->loadScene("Map");  // leaving keeps the attempt as the last run
    if (recorder) game::AttemptTape::of(*runtime).flush(*runtime);
    return seconds / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool draw = argc > 3 && std::string(argv[3]) == "render";
    const int frames = static_cast<int>(seconds * 60);
    const auto data = std::filesystem::temp_directory_path() / "craterrun_bench_recording";
    const auto kept = std::filesystem::temp_directory_path() / "craterrun_bench_recording.best.crrun";
    double with = 1e9, without = 1e9, ghost = 1e9;
    for (int r = 0; r < rounds; ++r) {
        without = std::min(without, drive(Mode::Bare, frames, data, draw));
        with = std::min(with, drive(Mode::Recorder, frames, data, draw));
        if (r == 0) std::filesystem::copy_file(data / "runs" / "last.crrun", kept, std::filesystem::copy_options::overwrite_existing);
        ghost = std::min(ghost, drive(Mode::Ghost, frames, data, draw, kept));
    }
    const auto file = data / "runs" / "last.crrun";
    const auto size = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
    std::printf("frames %d (%.0f s of play%s), best of %d rounds\n", frames, seconds, draw ? ", drawn" : "", rounds);
    std::printf("per frame without the recorder: %.2f us\n", without * 1e6);
    std::printf("per frame with the recorder:    %.2f us\n", with * 1e6);
    std::printf("difference:                     %.2f us per frame\n", (with - without) * 1e6);
    std::printf("per frame with the ghost too:   %.2f us (%s)\n", ghost * 1e6, ghostShown ? "the ghost was shown" : "NO GHOST");
    std::printf("the ghost's difference:         %.2f us per frame\n", (ghost - with) * 1e6);
    std::printf("recording of the attempt:       %ju bytes\n", static_cast<uintmax_t>(size));
    // Encoding is the only work the end of an attempt does on the game thread (the writing is not).
    if (auto read = game::AttemptTape::readFile(file); read.run) {
        std::printf("its car's poses:                %zu bytes (%zu samples)\n", read.run->poses.encode().size(),
                    read.run->poses.size());
        constexpr int kTimes = 1000;
        size_t bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTimes; ++i) bytes += game::encodeRecording(*read.run).size();
        const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kTimes;
        std::printf("encoding it on the game thread: %.1f us (%zu bytes)\n", each * 1e6, bytes / kTimes);
    }
    std::filesystem::remove_all(data);
    std::filesystem::remove(kept);
}
