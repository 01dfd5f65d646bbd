// Menu sounds: the button click and the purchase chime.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/synth/effects.h"
#include "tools/synth/envelopes.h"
#include "tools/synth/filters.h"
#include "tools/synth/levels.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillators.h"

namespace cr::synth {

namespace {

constexpr double kDt = 1.0 / kSampleRate;

// A small bell: a few partials, the high ones fading first. `cutAt` (if >= 0) damps it when the next note rings.
void addBell(std::vector<float>& out, double start, double hz, double tau, double cutAt) {
    constexpr std::array<double, 4> ratio{1.0, 2.0, 3.0, 4.2};
    constexpr std::array<double, 4> amp{1.0, 0.3, 0.1, 0.06};
    const std::size_t first = framesFor(start);
    for (std::size_t i = 0; first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double damp = cutAt >= 0.0 && t > cutAt ? std::max(0.0, 1.0 - (t - cutAt) / 0.015) : 1.0;
        if (damp <= 0.0) break;
        double v = 0.0;
        for (std::size_t p = 0; p < ratio.size(); ++p) v += amp[p] * attackDecay(t, 0.002, tau / std::sqrt(ratio[p])) * std::sin(kTwoPi * hz * ratio[p] * t);
        out[first + i] += static_cast<float>(damp * v);
    }
}

}  // namespace

Clip uiClick() {
    // A soft wooden tick: a short low blip with a brief brighter edge.
    std::vector<float> out(framesFor(0.05));
    Noise rng(0xC11C);
    OnePoleLowPass tickFilter;
    tickFilter.setCutoff(4000.0, kSampleRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double blip = 0.8 * std::sin(kTwoPi * 1100.0 * t) * attackDecay(t, 0.0003, 0.006);
        const double edge = 0.3 * std::sin(kTwoPi * 2650.0 * t) * attackDecay(t, 0.0002, 0.0025);
        const double tick = 0.5 * tickFilter.process(rng.white()) * attackDecay(t, 0.0002, 0.0015);
        out[i] = static_cast<float>(blip + edge + tick);
    }
    return finishOneShot(std::move(out), -10.0f, 0.01);
}

Clip coinChime() {
    // The classic two-note "ka-ching": B5 then a longer E6 a fourth above.
    std::vector<float> out(framesFor(0.7));
    addBell(out, 0.0, 987.77, 0.12, 0.075);
    addBell(out, 0.075, 1318.51, 0.28, -1.0);
    return finishOneShot(std::move(out), -4.0f, 0.08);
}

}  // namespace cr::synth
