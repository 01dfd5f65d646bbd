#pragma once
// Small filters for shaping noise and tones, and a helper that filters a loop as a true circle.
#include <cstddef>
#include <vector>

namespace cr::synth {

class OnePoleLowPass {
public:
    void setCutoff(double hz, int sampleRate);
    float process(float x);

private:
    float a_ = 1.0f;
    float y_ = 0.0f;
};

class OnePoleHighPass {
public:
    void setCutoff(double hz, int sampleRate) { low_.setCutoff(hz, sampleRate); }
    float process(float x) { return x - low_.process(x); }

private:
    OnePoleLowPass low_;
};

// Two-pole state-variable filter (trapezoidal form): stays stable while its cutoff moves every sample.
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    void setup(double cutoffHz, double q, int sampleRate);
    Out process(float x);

private:
    double a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1;
    double ic1_ = 0, ic2_ = 0;
};

// Runs `step(input, frame)` over a loop twice and keeps the second pass, so the filter state at the loop's
// start is the state it has at the loop's end: the filtered loop joins without a click.
template <class Step>
void processLooped(std::vector<float>& loop, Step&& step) {
    for (std::size_t i = 0; i < loop.size(); ++i) (void)step(loop[i], i);
    for (std::size_t i = 0; i < loop.size(); ++i) loop[i] = step(loop[i], i);
}

}  // namespace cr::synth
