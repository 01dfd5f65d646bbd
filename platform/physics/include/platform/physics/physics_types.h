#pragma once
// Small value types of the 2D physics that game code and scene files use. Angles are in degrees and
// angular speeds in degrees per second, counter-clockwise positive; lengths in metres, masses in kilograms.
#include <cstdint>
#include <string>


namespace cr {

// A joint's motor: the relative speed it drives towards and the most torque it may use to get there.
struct JointMotor {
    float motorSpeed = 0;           // deg/s
    float maxMotorTorque = 10000;   // N·m
    bool operator==(const JointMotor&) const = default;
};

// A wheel joint's spring along its axis. `angle` is the axis in the car body's own frame (90: straight up).
struct JointSuspension {
    float dampingRatio = 0.7f;
    float frequency = 2;  // Hz; keep it below half the step rate
    float angle = 90;     // degrees
    bool operator==(const JointSuspension&) const = default;
};

enum class BodyType { Dynamic, Kinematic, Static };
enum class BodyConstraints { None, FreezeRotation };

// Every numbered layer at once, for overlap queries.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr int kLayerCount = 32;

}  // namespace cr
