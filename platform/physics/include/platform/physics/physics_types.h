#pragma once
// Small value types of the 2D physics that game code and scene files use. Angles are in degrees and
// angular speeds in degrees per second, counter-clockwise positive; lengths in metres, masses in kilograms.
#include <cstdint>
#include <string>

#include "platform/field_codec.h"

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

// --- scene-file forms ---

template <>
struct FieldCodec<BodyType> {
    static Json toJson(BodyType v) {
        return v == BodyType::Dynamic ? "dynamic" : v == BodyType::Kinematic ? "kinematic" : "static";
    }
    static void fromJson(BodyType& v, const Json& j, LoadContext&) {
        const std::string s = j.is_string() ? j.get<std::string>() : std::string();
        if (s == "dynamic") v = BodyType::Dynamic;
        else if (s == "kinematic") v = BodyType::Kinematic;
        else if (s == "static") v = BodyType::Static;
        else throw FieldError("expected \"dynamic\", \"kinematic\" or \"static\"");
    }
};

template <>
struct FieldCodec<BodyConstraints> {
    static Json toJson(BodyConstraints v) { return v == BodyConstraints::None ? "none" : "freezeRotation"; }
    static void fromJson(BodyConstraints& v, const Json& j, LoadContext&) {
        const std::string s = j.is_string() ? j.get<std::string>() : std::string();
        if (s == "none") v = BodyConstraints::None;
        else if (s == "freezeRotation") v = BodyConstraints::FreezeRotation;
        else throw FieldError("expected \"none\" or \"freezeRotation\"");
    }
};

namespace physics_detail {
// Reads the members of a small record; unknown members and wrong kinds are refused.
template <class Member>
void readMember(const Json& j, const char* name, Member& out, LoadContext& ctx) {
    auto it = j.find(name);
    if (it == j.end()) return;
    try {
        FieldCodec<Member>::fromJson(out, *it, ctx);
    } catch (const FieldError& e) {
        throw FieldError(std::string(name) + ": " + e.what());
    }
}
inline void onlyMembers(const Json& j, std::initializer_list<const char*> names) {
    if (!j.is_object()) throw FieldError("expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* n : names) known = known || it.key() == n;
        if (!known) throw FieldError("unknown member \"" + it.key() + "\"");
    }
}
}  // namespace physics_detail

template <>
struct FieldCodec<JointMotor> {
    static Json toJson(const JointMotor& v) {
        return {{"motorSpeed", FieldCodec<float>::toJson(v.motorSpeed)},
                {"maxMotorTorque", FieldCodec<float>::toJson(v.maxMotorTorque)}};
    }
    static void fromJson(JointMotor& v, const Json& j, LoadContext& ctx) {
        physics_detail::onlyMembers(j, {"motorSpeed", "maxMotorTorque"});
        JointMotor m = v;
        physics_detail::readMember(j, "motorSpeed", m.motorSpeed, ctx);
        physics_detail::readMember(j, "maxMotorTorque", m.maxMotorTorque, ctx);
        if (m.maxMotorTorque < 0) throw FieldError("maxMotorTorque must not be negative");
        v = m;
    }
};

template <>
struct FieldCodec<JointSuspension> {
    static Json toJson(const JointSuspension& v) {
        return {{"dampingRatio", FieldCodec<float>::toJson(v.dampingRatio)},
                {"frequency", FieldCodec<float>::toJson(v.frequency)},
                {"angle", FieldCodec<float>::toJson(v.angle)}};
    }
    static void fromJson(JointSuspension& v, const Json& j, LoadContext& ctx) {
        physics_detail::onlyMembers(j, {"dampingRatio", "frequency", "angle"});
        JointSuspension s = v;
        physics_detail::readMember(j, "dampingRatio", s.dampingRatio, ctx);
        physics_detail::readMember(j, "frequency", s.frequency, ctx);
        physics_detail::readMember(j, "angle", s.angle, ctx);
        if (s.dampingRatio < 0) throw FieldError("dampingRatio must not be negative");
        if (s.frequency < 0) throw FieldError("frequency must not be negative");
        v = s;
    }
};

}  // namespace cr
