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
    std::vector<int16_t> samples(2 * 44100);
    for (size_t i = 0; i < 44100; ++i)
        samples[2 * i] = samples[2 * i + 1] = cr::AudioClip::sampleOf(0.2f * std::sin(static_cast<float>(i) * 0.0627f));
    return cr::AudioClip::fromSamples(44100, 2, std::move(samples));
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

    // Reading a clip as a headless run does (the header only) and as a run with a device does (all of it).
    const std::filesystem::path dir = CRATERRUN_GENERATED_ASSET_DIR "/sounds";
    for (const char* name : {"engine_loop.wav", "music_0.wav"}) {
        const std::filesystem::path file = argc > 1 ? std::filesystem::path(argv[1]) : dir / name;
        if (!std::filesystem::exists(file)) {
            std::printf("no clip at %s: clip reading not measured\n", file.c_str());
            continue;
        }
        std::vector<double> header, full;
        std::string error;
        std::shared_ptr<const cr::AudioClip> loaded;
        for (int i = 0; i < 20; ++i) {
            auto start = Clock::now();
            auto known = cr::readWavClip(file, error);
            header.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            start = Clock::now();
            loaded = cr::loadWavClip(file, error);
            full.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        if (loaded)
            std::printf("reading %s (%.2f s, %d Hz, %d channel(s), %zu KiB of samples): header %.1f us, decoded %.1f us\n",
                        file.filename().c_str(), loaded->length(), loaded->sampleRate, loaded->channels,
                        loaded->samples.size() * sizeof(int16_t) / 1024, medianMicros(header), medianMicros(full));
        else
            std::printf("reading %s failed: %s\n", file.c_str(), error.c_str());
        if (argc > 1) break;
    }
    return 0;
}
