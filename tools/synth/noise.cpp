/*
 * Turns a seed into one repeatable stream of 64-bit values; the other draws all advance that same
 * state, so adding or reordering a call changes everything drawn after it.
 */
#include "tools/synth/noise.h"

namespace cr::synth {

Noise::Noise(std::uint64_t seed) : state_(seed) {}

std::uint64_t Noise::next() {
    // splitmix64: fast, well mixed, and the same on every platform.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, the precision of a double, so the result stays below 1.
double Noise::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

float Noise::white() { return static_cast<float>(2.0 * uniform() - 1.0); }

float Noise::between(float low, float high) { return low + static_cast<float>(uniform()) * (high - low); }

int Noise::below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

std::vector<float> whiteNoise(std::size_t frames, std::uint64_t seed) {
    Noise noise(seed);
    std::vector<float> out(frames);
    for (float& s : out) s = noise.white();
    return out;
}

}  // namespace cr::synth
