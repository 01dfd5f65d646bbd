#pragma once
// A rendered sound: interleaved float samples in [-1, 1] and the format facts its WAV file needs.
#include <cstddef>
#include <vector>

namespace cr::synth {

inline constexpr int kSampleRate = 44100;

struct Clip {
    int sampleRate = kSampleRate;
    int channels = 1;
    std::vector<float> samples;  // interleaved frames

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

}  // namespace cr::synth
