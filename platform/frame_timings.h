#pragma once
// Where frame time goes, summed since the last reset: benchmarks read it, the game never does.
#include <cstdint>
#include <ctime>

namespace cr {

struct FrameTimings {
    double physicsSeconds = 0;  // world steps, their contact reports included
    double solverSeconds = 0;   // the physics engine's own step alone, within physicsSeconds
    double logicSeconds = 0;    // components' fixed and per-frame steps, sequences, late systems
    double drawSeconds = 0;     // frame listeners (the window draws there)
    long frames = 0;
    long physicsSteps = 0;
    void reset() { *this = {}; }
};

// The monotonic clock (the one std::chrono::steady_clock reads), in nanoseconds, asked of the system
// directly: a frame reads it several times, and the library's wrapper around the same call costs as much
// again as the call.
inline int64_t monotonicNanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

inline double secondsBetween(int64_t fromNs, int64_t toNs) { return static_cast<double>(toNs - fromNs) * 1e-9; }

// Adds the time of its own lifetime to a sum.
class ScopedTimer {
public:
    explicit ScopedTimer(double& sum) : sum_(sum), start_(monotonicNanoseconds()) {}
    ~ScopedTimer() { sum_ += secondsBetween(start_, monotonicNanoseconds()); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    double& sum_;
    int64_t start_;
};

// Times phases that follow one another: each lap adds the time since the last one (or since the start) to
// its sum, so n phases read the clock n + 1 times instead of 2n.
class LapClock {
public:
    LapClock() : last_(monotonicNanoseconds()) {}
    void lap(double& sum) {
        const int64_t now = monotonicNanoseconds();
        sum += secondsBetween(last_, now);
        last_ = now;
    }

private:
    int64_t last_;
};

}  // namespace cr
