#pragma once
// A decoded sound clip: 32-bit float samples at the file's own rate, mono or stereo (interleaved).
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cr {

struct AudioClip {
    int sampleRate = 0;
    int channels = 1;            // 1 or 2
    std::vector<float> samples;  // frames × channels

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    // Seconds at pitch 1; 0 for a clip that could not be read.
    double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Reads a WAV file (any PCM or float layout the decoder knows; more than two channels are mixed down to
// stereo). Needs no sound device. On failure returns nullptr and says why in `error`.
std::shared_ptr<const AudioClip> loadWavClip(const std::filesystem::path& file, std::string& error);

}  // namespace cr
