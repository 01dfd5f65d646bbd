/*
 * Computes filter coefficients and runs the filters sample by sample. Changing a cutoff leaves the
 * running state alone, so it can move in mid-signal.
 */
#include "tools/synth/filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cr::synth {

namespace {
// Staying below half the sample rate keeps the tan in Svf::setup short of its pole; at 44100 Hz
// the ceiling is 19845 Hz.
double clampCutoff(double hz, int sampleRate) { return std::clamp(hz, 1.0, 0.45 * sampleRate); }
}  // namespace

void OnePoleLowPass::setCutoff(double hz, int sampleRate) {
    a_ = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * clampCutoff(hz, sampleRate) / sampleRate));
}

float OnePoleLowPass::process(float x) {
    y_ += a_ * (x - y_);
    return y_;
}

void Svf::setup(double cutoffHz, double q, int sampleRate) {
    const double g = std::tan(std::numbers::pi * clampCutoff(cutoffHz, sampleRate) / sampleRate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

// ic1_ and ic2_ carry the two integrators' state to the next call, so samples must arrive in
// order.
Svf::Out Svf::process(float x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(x - k_ * v1 - v2)};
}

}  // namespace cr::synth
