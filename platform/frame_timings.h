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

}  // namespace cr
