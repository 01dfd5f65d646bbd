/*
 * Computes waveforms from a phase that the caller supplies in cycles, either from loopPhase for
 * exact loops or from a Phasor for gliding notes. Only Phasor keeps state; saw and pulse smooth
 * their jumps with blep.
 */
#include "tools/synth/oscillators.h"

#include <cmath>

namespace cr::synth {

namespace {
double wrap(double phase) { return phase - std::floor(phase); }

// Polynomial correction around a step of height 2, spread over one sample either side.
double blep(double t, double dt) {
    if (dt <= 0.0) return 0.0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace

float sine(double phase) { return static_cast<float>(std::sin(kTwoPi * phase)); }

float triangle(double phase) {
    const double p = wrap(phase);
    return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
}

float saw(double phase, double dt) {
    const double p = wrap(phase);
    // With dt above zero, blep gives -1 at p = 0, so the output there is 0, halfway down the jump.
    return static_cast<float>(2.0 * p - 1.0 - blep(p, dt));
}

float pulse(double phase, double dt, double duty) {
    const double p = wrap(phase);
    double v = p < duty ? 1.0 : -1.0;
    v += blep(p, dt);
    // The shifted phase is zero where p equals duty, the falling edge.
    v -= blep(wrap(p + 1.0 - duty), dt);
    return static_cast<float>(v - (2.0 * duty - 1.0));
}

double loopPhase(std::int64_t frame, std::int64_t cycles, std::int64_t loopFrames) {
    if (loopFrames <= 0) return 0.0;
    // Reducing both factors first keeps the product small, and dropping whole cycles leaves the
    // phase unchanged.
    const std::int64_t wrapped = ((frame % loopFrames) * (cycles % loopFrames)) % loopFrames;
    return static_cast<double>(wrapped < 0 ? wrapped + loopFrames : wrapped) / static_cast<double>(loopFrames);
}

double Phasor::advance(double frequency, int sampleRate) {
    const double now = phase_;
    phase_ = wrap(phase_ + frequency / sampleRate);
    return now;
}

}  // namespace cr::synth
