// Looping effects. Every tone makes a whole number of cycles per loop, noise is read as a circle and filtered
// with processLooped, so the last sample leads into the first exactly as any two neighbouring samples do.
#include <array>
#include <cmath>
#include <cstdint>

#include "tools/synth/effects.h"
#include "tools/synth/filters.h"
#include "tools/synth/levels.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillators.h"

namespace cr::synth {

namespace {

Clip finishLoop(std::vector<float> loop, float peakDb) {
    removeMean(loop, 1);
    normalisePeak(loop, peakDb);
    return Clip{kSampleRate, 1, std::move(loop)};
}

void lowPassLooped(std::vector<float>& loop, double cutoffHz, double q) {
    Svf svf;
    svf.setup(cutoffHz, q, kSampleRate);
    processLooped(loop, [&](float x, std::size_t) { return svf.process(x).low; });
}

std::vector<float> bandNoiseLoop(std::size_t frames, std::uint64_t seed, double centreHz, double q) {
    std::vector<float> noise = whiteNoise(frames, seed);
    Svf svf;
    svf.setup(centreHz, q, kSampleRate);
    processLooped(noise, [&](float x, std::size_t) { return svf.process(x).band; });
    return noise;
}

}  // namespace

Clip engineLoop() {
    // A small motor at idle: 55 firings a second, each a short resonant pop, over a steady hum.
    constexpr std::int64_t frames = kSampleRate;  // one second
    constexpr std::int64_t firings = 55;
    constexpr double firingPeriod = 1.0 / firings;

    // Each firing in the loop is a little different, as in a real motor; the table repeats every loop.
    Noise rng(0xE1);
    std::array<float, firings> strength{};
    std::array<float, firings> bodyHz{};
    for (std::size_t c = 0; c < firings; ++c) {
        strength[c] = rng.between(0.8f, 1.0f) * (c % 2 == 0 ? 1.0f : 0.85f);
        bodyHz[c] = rng.between(150.0f, 175.0f);
    }

    std::vector<float> rasp = bandNoiseLoop(frames, 0xE2, 1400.0, 0.8);
    normaliseRms(rasp, 0.5f);

    std::vector<float> loop(frames);
    for (std::int64_t n = 0; n < frames; ++n) {
        // Time since the latest firing, from integers so it repeats exactly.
        const std::int64_t firingClock = n * firings;
        const std::int64_t cycle = (firingClock / frames) % firings;
        const double sinceFiring = static_cast<double>(firingClock % frames) / static_cast<double>(frames) * firingPeriod;

        double pops = 0.0;
        for (int back = 0; back < 4; ++back) {
            const std::size_t c = static_cast<std::size_t>((cycle - back + firings) % firings);
            const double t = sinceFiring + back * firingPeriod;
            pops += strength[c] * (std::exp(-t / 0.008) * std::sin(kTwoPi * bodyHz[c] * t) +
                                   0.35 * std::exp(-t / 0.0025) * std::sin(kTwoPi * 720.0 * t));
        }
        const double hum = 0.2 * sine(loopPhase(n, firings, frames)) +
                           0.12 * sine(loopPhase(n, 2 * firings, frames) + 0.15) +
                           0.08 * sine(loopPhase(n, 3 * firings, frames) + 0.4);
        const double puff = rasp[n] * std::exp(-sinceFiring / 0.006);
        loop[n] = static_cast<float>(std::tanh(1.4 * (1.5 * pops + hum + puff)));
    }
    lowPassLooped(loop, 2600.0, 0.7);
    return finishLoop(std::move(loop), -3.0f);
}

Clip turboLoop() {
    // A jet roar: a broad noise body, a hiss whose band drifts, a low rumble and a faint turbine whine.
    constexpr std::int64_t frames = kSampleRate;  // one second

    std::vector<float> roar = whiteNoise(frames, 0x7B1);
    {
        Svf body;
        body.setup(950.0, 0.6, kSampleRate);
        processLooped(roar, [&](float x, std::size_t) { return body.process(x).low; });
    }
    normaliseRms(roar, 0.25f);

    std::vector<float> hiss = whiteNoise(frames, 0x7B2);
    {
        Svf band;
        processLooped(hiss, [&](float x, std::size_t i) {
            const double centre = 2600.0 + 700.0 * sine(loopPhase(static_cast<std::int64_t>(i), 2, frames));
            band.setup(centre, 1.1, kSampleRate);
            return band.process(x).band;
        });
    }
    normaliseRms(hiss, 0.09f);

    std::vector<float> rumble = whiteNoise(frames, 0x7B3);
    {
        // A band from 40 to 140 Hz: anything lower only wastes headroom.
        OnePoleLowPass a, b;
        OnePoleHighPass floor;
        a.setCutoff(140.0, kSampleRate);
        b.setCutoff(140.0, kSampleRate);
        floor.setCutoff(40.0, kSampleRate);
        processLooped(rumble, [&](float x, std::size_t) { return floor.process(b.process(a.process(x))); });
    }
    normaliseRms(rumble, 0.14f);

    std::vector<float> loop(frames);
    for (std::int64_t n = 0; n < frames; ++n) {
        const double flutter = 1.0 + 0.12 * sine(loopPhase(n, 7, frames)) + 0.06 * sine(loopPhase(n, 13, frames) + 0.3);
        const double wobble = 0.002 * sine(loopPhase(n, 5, frames));
        const double whine = 0.035 * sine(loopPhase(n, 1320, frames) + wobble) +
                             0.015 * sine(loopPhase(n, 2640, frames) + 2.0 * wobble);
        loop[n] = static_cast<float>(flutter * (roar[n] + hiss[n] + rumble[n]) + whine);
    }
    lowPassLooped(loop, 7000.0, 0.7);
    return finishLoop(std::move(loop), -3.0f);
}

Clip bladeLoop() {
    // A saw blade at speed: two buzzing tooth tones that beat slowly, a metallic ring and a gritty hiss,
    // all pulsing with the teeth. Frequencies are multiples of 1/0.6 Hz, so they fit the 0.6 s loop.
    constexpr std::int64_t frames = kSampleRate * 6 / 10;
    constexpr std::int64_t toothCycles = 180;  // 300 Hz
    constexpr std::array<std::int64_t, 3> ringCycles{1800, 2473, 3350};
    constexpr std::array<double, 3> ringLevel{0.10, 0.07, 0.04};

    std::vector<float> grit = bandNoiseLoop(frames, 0xB1, 3600.0, 1.0);
    normaliseRms(grit, 0.12f);

    std::vector<float> loop(frames);
    const double toothDt = static_cast<double>(toothCycles) / frames;
    for (std::int64_t n = 0; n < frames; ++n) {
        // The two tooth tones start part-way through a cycle, so their edges never line up with the loop seam.
        const double tooth = loopPhase(n, toothCycles, frames) + 0.37;
        const double teeth = 0.5 + 0.5 * sine(tooth);
        const double whirr = 1.0 + 0.25 * sine(loopPhase(n, 15, frames));
        const double buzz = 0.5 * saw(tooth, toothDt) + 0.3 * saw(loopPhase(n, toothCycles + 1, frames) + 0.61, toothDt);
        double ring = 0.0;
        for (std::size_t r = 0; r < ringCycles.size(); ++r) ring += ringLevel[r] * sine(loopPhase(n, ringCycles[r], frames));
        const double mix = whirr * buzz + (0.4 + 0.6 * teeth) * (ring + grit[n]);
        loop[n] = static_cast<float>(std::tanh(1.8 * mix));
    }
    lowPassLooped(loop, 6500.0, 0.7);
    return finishLoop(std::move(loop), -4.0f);
}

}  // namespace cr::synth
