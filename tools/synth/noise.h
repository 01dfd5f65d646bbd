#pragma once
// A small seeded generator, so every clip comes out byte-identical on every build.
#include <cstdint>
#include <vector>

namespace cr::synth {

class Noise {
public:
    explicit Noise(std::uint64_t seed);
    std::uint64_t next();
    double uniform();                   // [0, 1)
    float white();                      // [-1, 1)
    float between(float low, float high);
    int below(int n);                   // [0, n), 0 when n <= 0

private:
    std::uint64_t state_;
};

// `frames` samples of white noise. Read circularly it is a seamless noise loop.
std::vector<float> whiteNoise(std::size_t frames, std::uint64_t seed);

}  // namespace cr::synth
