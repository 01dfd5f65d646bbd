// The aliens' comic death squeals: a bright FM voice gliding along a pitch contour, through an "ee" formant.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/synth/effects.h"
#include "tools/synth/envelopes.h"
#include "tools/synth/filters.h"
#include "tools/synth/levels.h"
#include "tools/synth/oscillators.h"

namespace cr::synth {

namespace {

struct SquealShape {
    double seconds;
    std::vector<Breakpoint> pitchHz;
    std::vector<Breakpoint> level;
    double vibratoHz;
    double vibratoDepth;  // fraction of the pitch
    double brightness;    // FM index at full level
};

std::array<SquealShape, 3> squealShapes() {
    return {{
        // "Yip!": a quick rise, a wobbly hold, then a drop.
        {0.48,
         {{0.0, 520.0}, {0.07, 1500.0}, {0.30, 1150.0}, {0.42, 320.0}, {0.48, 260.0}},
         {{0.0, 0.0}, {0.012, 1.0}, {0.30, 0.9}, {0.44, 0.5}, {0.48, 0.0}},
         9.0, 0.03, 1.3},
        // "Squeak-squeak": two syllables, the second one falling away.
        {0.55,
         {{0.0, 900.0}, {0.06, 1750.0}, {0.15, 1350.0}, {0.19, 1400.0}, {0.26, 2000.0}, {0.55, 480.0}},
         {{0.0, 0.0}, {0.01, 1.0}, {0.14, 0.8}, {0.16, 0.0}, {0.19, 0.0}, {0.20, 1.0}, {0.45, 0.7}, {0.55, 0.0}},
         12.0, 0.02, 1.1},
        // "Wheeoooo": a long, warbling slide down, like a balloon letting go.
        {0.75,
         {{0.0, 1250.0}, {0.10, 1400.0}, {0.75, 230.0}},
         {{0.0, 0.0}, {0.015, 1.0}, {0.50, 0.75}, {0.75, 0.0}},
         15.0, 0.07, 1.6},
    }};
}

}  // namespace

Clip alienSqueal(int variant) {
    const std::array<SquealShape, 3> shapes = squealShapes();
    const SquealShape& shape = shapes[static_cast<std::size_t>(variant) % shapes.size()];
    std::vector<float> out(framesFor(shape.seconds));
    Phasor carrier;
    Svf formant;
    formant.setup(2600.0, 2.5, kSampleRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double level = linearCurve(shape.level, t);
        const double vibrato = shape.vibratoDepth * std::sin(kTwoPi * shape.vibratoHz * t) * std::min(1.0, t / 0.05);
        const double phase = carrier.advance(exponentialCurve(shape.pitchHz, t) * (1.0 + vibrato), kSampleRate);
        const double index = shape.brightness * (0.7 + 0.3 * level);
        const float voice = sine(phase + index / kTwoPi * sine(2.0 * phase));
        out[i] = static_cast<float>(level) * (0.6f * voice + 0.8f * formant.process(voice).band);
    }
    return finishOneShot(std::move(out), -3.0f, 0.02);
}

}  // namespace cr::synth
