#pragma once
// Global time: survives scene loads (slow motion and pause set it; the frame loop reads it).
namespace cr {

// The physics step at normal speed: 50 steps per second of game time.
inline constexpr float kNormalPhysicsStep = 0.02f;

struct TimeState {
    float timeScale = 1.0f;
    float fixedDeltaTime = kNormalPhysicsStep;  // length of one physics step, in game seconds
    int targetFrameRate = 60;
    float deltaTime = 0;           // scaled length of the current frame
    float unscaledDeltaTime = 0;
    double time = 0;               // scaled game time since start-up
    double unscaledTime = 0;
    long frameCount = 0;
    long fixedStepCount = 0;       // physics steps run since start-up
    bool inFixedStep = false;
    float fixedInterpolation = 0;  // how far the frame lies between the last physics step and the next (0..1)
};

}  // namespace cr
