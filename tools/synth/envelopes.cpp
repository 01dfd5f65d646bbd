/*
 * Turns a time in seconds into a level or curve value. Nothing is remembered between calls, so
 * callers may sample at any rate and in any order.
 */
#include "tools/synth/envelopes.h"

#include <algorithm>
#include <cmath>

namespace cr::synth {

namespace {
// After the attack the level closes in on sustain exponentially: once decay seconds have passed,
// e^-5 leaves about 0.7% of the gap.
double heldLevel(const Adsr& env, double t) {
    if (t < env.attack) return t / env.attack;
    const double sinceAttack = t - env.attack;
    if (env.decay <= 0.0) return env.sustain;
    return env.sustain + (1.0 - env.sustain) * std::exp(-5.0 * sinceAttack / env.decay);
}

// Points must be in rising time order. Two points at the same time make a step, with the later
// value holding after it.
template <class Blend>
double curve(const std::vector<Breakpoint>& points, double t, Blend blend) {
    if (points.empty()) return 0.0;
    if (t <= points.front().time) return points.front().value;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Breakpoint& a = points[i - 1];
        const Breakpoint& b = points[i];
        if (t < b.time) {
            const double span = b.time - a.time;
            return span <= 0.0 ? b.value : blend(a.value, b.value, (t - a.time) / span);
        }
    }
    return points.back().value;
}
}  // namespace

// The release falls from the level reached at the gate, not from sustain: a 0.25 s attack cut by a
// 0.1 s gate releases from 0.4.
float adsrLevel(const Adsr& env, double t, double gate) {
    if (t < 0.0) return 0.0f;
    if (t < gate) return static_cast<float>(heldLevel(env, t));
    if (env.release <= 0.0) return 0.0f;
    const double x = (t - gate) / env.release;
    if (x >= 1.0) return 0.0f;
    // Quadratic tail: ends with zero slope, so a note never stops with a click.
    return static_cast<float>(heldLevel(env, gate) * (1.0 - x) * (1.0 - x));
}

float expDecay(double t, double tau) { return t < 0.0 ? 0.0f : static_cast<float>(std::exp(-t / tau)); }

float attackDecay(double t, double attack, double tau) {
    if (t < 0.0) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return expDecay(t - attack, tau);
}

double linearCurve(const std::vector<Breakpoint>& points, double t) {
    return curve(points, t, [](double a, double b, double x) { return a + (b - a) * x; });
}

// Equal times give equal ratios: halfway from 200 to 800 is 400, where the linear curve gives 500.
double exponentialCurve(const std::vector<Breakpoint>& points, double t) {
    return curve(points, t, [](double a, double b, double x) { return a * std::pow(b / a, x); });
}

}  // namespace cr::synth
