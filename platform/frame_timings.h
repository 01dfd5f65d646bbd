#pragma once
// Where frame time goes, summed since the last reset: benchmarks read it, the game never does.
#include <chrono>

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

// Adds the time of its own lifetime to a sum.
class ScopedTimer {
public:
    explicit ScopedTimer(double& sum) : sum_(sum), start_(std::chrono::steady_clock::now()) {}
    ~ScopedTimer() { sum_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    double& sum_;
    std::chrono::steady_clock::time_point start_;
};

// Times phases that follow one another: each lap adds the time since the last one (or since the start) to
// its sum, so n phases read the clock n + 1 times instead of 2n.
class LapClock {
public:
    LapClock() : last_(std::chrono::steady_clock::now()) {}
    void lap(double& sum) {
        const auto now = std::chrono::steady_clock::now();
        sum += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }

private:
    std::chrono::steady_clock::time_point last_;
};

}  // namespace cr
