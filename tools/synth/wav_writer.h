#pragma once
// Encodes a clip as a 16-bit PCM WAV file (RIFF header, "fmt " chunk, "data" chunk).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/synth/clip.h"

namespace cr::synth {

// Samples outside [-1, 1] are clamped (never wrapped); NaN becomes silence.
std::vector<std::uint8_t> encodeWav(const Clip& clip);

// Writes the encoded clip; on failure returns false and says why in `error`.
bool writeWav(const std::filesystem::path& path, const Clip& clip, std::string& error);

}  // namespace cr::synth
