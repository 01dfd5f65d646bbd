/*
 * Measures and adjusts sample buffers in place: gain, offset, fades and mixing. finishOneShot
 * chains these steps to turn a raw mono effect into a finished clip.
 */
#include "tools/synth/levels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/synth/filters.h"

namespace cr::synth {

float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

float peakOf(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

// The sum is kept in double so that small squares are not lost over a long buffer.
float rmsOf(const std::vector<float>& samples) {
    if (samples.empty()) return 0.0f;
    double sum = 0.0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

// A silent or empty buffer is left as it is, since its zero peak would be divided by. A peak of
// 0.5 brought to -1 dB is scaled by about 1.78.
void normalisePeak(std::vector<float>& samples, float peakDb) {
    const float peak = peakOf(samples);
    if (peak <= 0.0f) return;
    const float gain = dbToGain(peakDb) / peak;
    for (float& s : samples) s *= gain;
}

void normaliseRms(std::vector<float>& samples, float rms) {
    const float now = rmsOf(samples);
    if (now <= 0.0f) return;
    const float gain = rms / now;
    for (float& s : samples) s *= gain;
}

// Each channel of the interleaved data gets its own mean, so an offset on one side does not shift
// the other.
void removeMean(std::vector<float>& samples, int channels) {
    if (channels <= 0) return;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    if (frames == 0) return;
    for (int c = 0; c < channels; ++c) {
        double sum = 0.0;
        for (std::size_t i = 0; i < frames; ++i) sum += samples[i * channels + c];
        const auto mean = static_cast<float>(sum / static_cast<double>(frames));
        for (std::size_t i = 0; i < frames; ++i) samples[i * channels + c] -= mean;
    }
}

namespace {
// Half a cosine wave: 0 at the start, 0.5 midway, with a flat start that avoids an audible corner.
float riseAt(std::size_t i, std::size_t frames) {
    const double x = static_cast<double>(i) / static_cast<double>(frames);
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
}
}  // namespace

void fadeIn(std::vector<float>& samples, std::size_t frames) {
    frames = std::min(frames, samples.size());
    for (std::size_t i = 0; i < frames; ++i) samples[i] *= riseAt(i, frames);
}

void fadeOut(std::vector<float>& samples, std::size_t frames) {
    frames = std::min(frames, samples.size());
    const std::size_t start = samples.size() - frames;
    // The last sample lands on exactly zero.
    for (std::size_t i = 0; i < frames; ++i) samples[start + i] *= riseAt(frames - 1 - i, frames);
}

// Adds to what the target already holds. Whatever runs past its end is dropped; the target never
// grows.
void mixInto(std::vector<float>& target, const std::vector<float>& source, std::size_t offset, float gain) {
    for (std::size_t i = 0; i < source.size() && offset + i < target.size(); ++i) target[offset + i] += gain * source[i];
}

// Rounds to the nearest frame: 0.0005 s at 44100 Hz is 22.05, so 22.
std::size_t framesFor(double seconds, int sampleRate) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::lround(seconds * sampleRate));
}

// The order matters. The high-pass comes first because it can shift the ends, which the fades then
// bring to zero; normalising comes last because both earlier steps change the peak, and scaling
// keeps the zeros.
Clip finishOneShot(std::vector<float> samples, float peakDb, double fadeOutSeconds) {
    OnePoleHighPass dc;
    dc.setCutoff(25.0, kSampleRate);
    for (float& s : samples) s = dc.process(s);
    fadeIn(samples, framesFor(0.0005));
    fadeOut(samples, framesFor(fadeOutSeconds));
    normalisePeak(samples, peakDb);
    return Clip{kSampleRate, 1, std::move(samples)};
}

}  // namespace cr::synth
