#pragma once
// Amplitude envelopes and breakpoint curves (pitch glides, level contours), all as functions of time.
#include <vector>

namespace cr::synth {

struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;
};

// Level `t` seconds after a note starts that is held for `gate` seconds; reaches exactly zero at gate + release.
float adsrLevel(const Adsr& env, double t, double gate);

// e^(-t/tau) for t >= 0, zero before.
float expDecay(double t, double tau);
// A linear rise over `attack`, then an exponential fall with time constant `tau`.
float attackDecay(double t, double attack, double tau);

struct Breakpoint {
    double time;
    double value;
};
// Linear between breakpoints, flat before the first and after the last.
double linearCurve(const std::vector<Breakpoint>& points, double t);
// Exponential between breakpoints (values must be positive): how a pitch glide sounds even.
double exponentialCurve(const std::vector<Breakpoint>& points, double t);

}  // namespace cr::synth
