// Cost of the software mixer on the audio thread: one 1024-frame block at 48 kHz (21.3 ms of sound) with
// N voices whose pitch glides every block, as the engine sound's does. Also the cost of reading a clip.
// Usage: bench_audio_mixer [clip.wav]   (default: build/assets/sounds/engine_loop.wav when it exists)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/software_mixer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A one-second stereo tone at 44.1 kHz, so the mixer also converts the rate as it would for real clips.
std::shared_ptr<cr::AudioClip> toneClip() {
    auto clip = std::make_shared<cr::AudioClip>();
    clip->sampleRate = 44100;
    clip->channels = 2;
    clip->samples.resize(2 * 44100);
    for (size_t i = 0; i < 44100; ++i)
        clip->samples[2 * i] = clip->samples[2 * i + 1] = 0.2f * std::sin(static_cast<float>(i) * 0.0627f);
    return clip;
}

double medianMicros(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int kRate = 48000, kBlock = 1024, kBlocks = 2000;
    const double budgetMicros = 1e6 * kBlock / kRate;
    const auto clip = toneClip();
    std::vector<float> out(2 * kBlock);

    std::printf("software mixer, %d-frame blocks at %d Hz (a block is %.1f ms of sound)\n", kBlock, kRate,
                budgetMicros / 1000);
    for (int voices : {1, 8, 32, 64}) {
        cr::SoftwareMixer mixer(kRate);
        std::vector<cr::VoiceParams> list(static_cast<size_t>(voices));
        std::vector<double> micros;
        micros.reserve(kBlocks);
        for (int b = 0; b < kBlocks; ++b) {
            for (int v = 0; v < voices; ++v)
                list[static_cast<size_t>(v)] = {static_cast<uint64_t>(v + 1), 1, clip.get(), 0.3f,
                                                1.0f + 0.5f * (1 + std::sin(0.05f * static_cast<float>(b + v))), true};
            const auto start = Clock::now();
            mixer.update(list);
            mixer.render(out.data(), kBlock);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        const double median = medianMicros(micros);
        std::printf("  %2d voices: median %7.1f us per block (%.2f%% of real time)\n", voices, median,
                    100 * median / budgetMicros);
    }

    std::filesystem::path file = argc > 1 ? argv[1] : CRATERRUN_GENERATED_ASSET_DIR "/sounds/engine_loop.wav";
    if (std::filesystem::exists(file)) {
        std::vector<double> micros;
        std::string error;
        std::shared_ptr<const cr::AudioClip> loaded;
        for (int i = 0; i < 50; ++i) {
            const auto start = Clock::now();
            loaded = cr::loadWavClip(file, error);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        if (loaded)
            std::printf("reading %s (%.2f s, %d Hz, %d channel(s)): median %.1f us\n", file.filename().c_str(),
                        loaded->length(), loaded->sampleRate, loaded->channels, medianMicros(micros));
        else
            std::printf("reading %s failed: %s\n", file.c_str(), error.c_str());
    } else {
        std::printf("no clip at %s: clip reading not measured\n", file.c_str());
    }
    return 0;
}
