#pragma once
// Uniform random integers in a half-open range; seeded from --seed for reproducible runs.
#include <cstdint>
#include <random>

namespace cr {

class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    void seed(uint64_t seed) { engine_.seed(seed); }
    // A value in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
        return d(engine_);
    }
    float value01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

private:
    std::mt19937_64 engine_;
};

}  // namespace cr
