// What recording every attempt costs: drives "level_1_1" headless for SECONDS of game time (the pedal held,
// a tilt tapped twice a second), once on a runtime with the run recorder and once on one without, several
// rounds each, and prints the best real time per frame of each, their difference, and the size of the
// recording it wrote. Usage: bench_recording [SECONDS] [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/game_components.h"
#include "level/attempt_tape.h"
#include "platform/platform_setup.h"
#include "platform/prefs.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "state/save.h"

namespace {

double drive(bool recorder, int frames, const std::filesystem::path& data) {
    std::filesystem::remove_all(data);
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
    if (!runtime->loadScene("level_1_1")) std::exit(1);
    auto button = [&](const char* path) { return runtime->activeScene()->findPath(path, nullptr)->getComponent<cr::Button>(); };
    button("/Screen/Gas")->press();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        if (f % 30 == 0) button("/Screen/TiltUp")->press();
        if (f % 30 == 10) button("/Screen/TiltUp")->release();
        runtime->frame(1.0 / 60.0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    runtime->loadScene("Map");  // leaving keeps the attempt as the last run
    if (recorder) game::AttemptTape::of(*runtime).flush(*runtime);
    return seconds / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int frames = static_cast<int>(seconds * 60);
    const auto data = std::filesystem::temp_directory_path() / "craterrun_bench_recording";
    double with = 1e9, without = 1e9;
    for (int r = 0; r < rounds; ++r) {
        without = std::min(without, drive(false, frames, data));
        with = std::min(with, drive(true, frames, data));
    }
    const auto file = data / "runs" / "last.crrun";
    const auto size = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
    std::printf("frames %d (%.0f s of play), best of %d rounds\n", frames, seconds, rounds);
    std::printf("per frame without the recorder: %.2f us\n", without * 1e6);
    std::printf("per frame with the recorder:    %.2f us\n", with * 1e6);
    std::printf("difference:                     %.2f us per frame\n", (with - without) * 1e6);
    std::printf("recording of the attempt:       %ju bytes\n", static_cast<uintmax_t>(size));
    // Encoding is the only work the end of an attempt does on the game thread (the writing is not).
    if (auto read = game::AttemptTape::readFile(file); read.run) {
        constexpr int kTimes = 1000;
        size_t bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTimes; ++i) bytes += game::encodeRecording(*read.run).size();
        const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kTimes;
        std::printf("encoding it on the game thread: %.1f us (%zu bytes)\n", each * 1e6, bytes / kTimes);
    }
    std::filesystem::remove_all(data);
}
