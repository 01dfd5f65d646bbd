#pragma once
// Band-limited waveforms read at a phase measured in cycles, and exact phases for loops.
#include <cstdint>

namespace cr::synth {

inline constexpr double kTwoPi = 6.283185307179586476925;

float sine(double phase);
float triangle(double phase);
// Sawtooth and pulse with polyBLEP edges; `dt` is the phase advance per sample (frequency / sample rate).
float saw(double phase, double dt);
// Pulse with the given duty cycle, shifted so its mean is zero.
float pulse(double phase, double dt, double duty);

// Phase after `frame` frames of an oscillator that makes exactly `cycles` cycles every `loopFrames` frames.
// Computed from integers, so the loop closes without drift.
double loopPhase(std::int64_t frame, std::int64_t cycles, std::int64_t loopFrames);

// A free-running phase for notes and one-shots, whose frequency may glide.
class Phasor {
public:
    explicit Phasor(double startPhase = 0.0) : phase_(startPhase) {}
    // Returns the current phase, then advances it by `frequency / sampleRate`.
    double advance(double frequency, int sampleRate);

private:
    double phase_;
};

}  // namespace cr::synth
