// Impacts: the gun shot, the barrel explosion and the breaking crates.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "tools/synth/effects.h"
#include "tools/synth/envelopes.h"
#include "tools/synth/filters.h"
#include "tools/synth/levels.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillators.h"

namespace cr::synth {

namespace {

constexpr double kDt = 1.0 / kSampleRate;

// A struck wooden board: a few inharmonic modes that die away quickly, higher ones first.
void addKnock(std::vector<float>& out, double start, double hz, float level, double decayScale) {
    constexpr std::array<double, 4> ratio{1.0, 2.63, 4.11, 6.3};
    constexpr std::array<double, 4> amp{1.0, 0.55, 0.32, 0.18};
    constexpr std::array<double, 4> tau{0.05, 0.032, 0.02, 0.012};
    const std::size_t first = framesFor(start);
    const std::size_t length = framesFor(6.0 * tau[0] * decayScale);
    for (std::size_t i = 0; i < length && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        double v = 0.0;
        for (std::size_t m = 0; m < ratio.size(); ++m) v += amp[m] * std::exp(-t / (tau[m] * decayScale)) * std::sin(kTwoPi * hz * ratio[m] * t);
        out[first + i] += static_cast<float>(level * std::min(1.0, t / 0.0005) * v);
    }
}

// The dry crunch of splintering wood: band-limited noise in a short burst.
void addSplinters(std::vector<float>& out, double start, float level, double tau, Noise& rng) {
    Svf band;
    band.setup(2800.0, 0.7, kSampleRate);
    const std::size_t first = framesFor(start);
    const std::size_t length = framesFor(6.0 * tau);
    for (std::size_t i = 0; i < length && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        out[first + i] += level * 2.5f * band.process(rng.white()).band * attackDecay(t, 0.001, tau);
    }
}

struct CrateVoice {
    double boardHz;       // pitch of the main board
    double secondCrack;   // when the second board gives way
    int debris;           // small pieces clattering afterwards
    std::uint64_t seed;
};
constexpr std::array<CrateVoice, 3> kCrates{{
    {420.0, 0.035, 5, 0xC7A0},
    {345.0, 0.055, 6, 0xC7A1},
    {510.0, 0.025, 4, 0xC7A2},
}};

}  // namespace

Clip gunShot() {
    // A sharp crack whose brightness falls away fast, a punchy low thump and a short noisy tail.
    std::vector<float> out(framesFor(0.35));
    Noise rng(0x5407);
    Svf crackFilter;
    OnePoleLowPass tailFilter;
    tailFilter.setCutoff(1400.0, kSampleRate);
    Phasor body;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const float n = rng.white();
        crackFilter.setup(600.0 + 8000.0 * std::exp(-t / 0.02), 0.9, kSampleRate);
        const double crack = crackFilter.process(n).low * attackDecay(t, 0.0004, 0.025);
        const double thump = sine(body.advance(55.0 + 180.0 * std::exp(-t / 0.03), kSampleRate)) * attackDecay(t, 0.001, 0.06);
        const double tail = tailFilter.process(n) * attackDecay(t, 0.004, 0.09);
        out[i] = static_cast<float>(std::tanh(1.6 * (crack + 0.8 * thump + 1.5 * tail)));
    }
    return finishOneShot(std::move(out), -1.0f, 0.04);
}

Clip barrelExplosion() {
    // A falling sub boom, a noise blast that darkens as it spreads, a long rumble and crackling debris.
    std::vector<float> out(framesFor(1.6));
    Noise rng(0xB00E);
    Phasor boom;
    Svf blastFilter;
    OnePoleLowPass rumbleA, rumbleB;
    rumbleA.setCutoff(160.0, kSampleRate);
    rumbleB.setCutoff(160.0, kSampleRate);
    Svf crackleFilter;
    crackleFilter.setup(2200.0, 2.5, kSampleRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double sub = sine(boom.advance(32.0 + 70.0 * std::exp(-t / 0.12), kSampleRate)) * attackDecay(t, 0.004, 0.35);
        blastFilter.setup(180.0 + 4200.0 * std::exp(-t / 0.15), 0.8, kSampleRate);
        const double blast = blastFilter.process(rng.white()).low * attackDecay(t, 0.003, 0.45);
        const double rumble = rumbleB.process(rumbleA.process(rng.white())) * attackDecay(t, 0.03, 0.6);
        const bool spark = rng.uniform() < 0.004 * std::exp(-t / 0.4);
        const float impulse = spark ? rng.white() * expDecay(t, 0.5) * 6.0f : 0.0f;
        const double crackle = crackleFilter.process(impulse).band;
        out[i] = static_cast<float>(std::tanh(1.3 * (0.7 * sub + 1.8 * blast + 5.0 * rumble + crackle)));
    }
    return finishOneShot(std::move(out), -1.0f, 0.25);
}

Clip crateBreak(int variant) {
    const CrateVoice& v = kCrates[static_cast<std::size_t>(variant) % kCrates.size()];
    std::vector<float> out(framesFor(0.7));
    Noise rng(v.seed);

    // Two boards give way in quick succession, each with its own splinter burst.
    addKnock(out, 0.0, v.boardHz, 1.0f, 1.0);
    addSplinters(out, 0.0, 0.9f, 0.04, rng);
    addKnock(out, v.secondCrack, v.boardHz * 1.12, 0.75f, 0.9);
    addSplinters(out, v.secondCrack, 0.6f, 0.05, rng);

    // The whole crate crunching.
    OnePoleLowPass crunchFilter;
    crunchFilter.setCutoff(2500.0, kSampleRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        out[i] += 0.8f * crunchFilter.process(rng.white()) * attackDecay(t, 0.002, 0.09);
    }

    // Small pieces landing: higher, quieter, shorter knocks.
    for (int d = 0; d < v.debris; ++d) {
        const double at = 0.08 + 0.4 * rng.uniform();
        const auto level = static_cast<float>(rng.between(0.15f, 0.35f) * (1.0 - at / 0.6));
        addKnock(out, at, v.boardHz * rng.between(1.4f, 2.4f), level, 0.5);
        addSplinters(out, at, 0.4f * level, 0.012, rng);
    }

    for (float& s : out) s = std::tanh(1.2f * s);
    return finishOneShot(std::move(out), -2.0f, 0.05);
}

}  // namespace cr::synth
