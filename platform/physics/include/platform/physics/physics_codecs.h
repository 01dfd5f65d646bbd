#pragma once
// The scene-file forms of the physics value types, for the files that describe fields of those types.
#include <initializer_list>
#include <string>

#include "platform/field_codec.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/physics_types.h"

namespace cr {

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

// Scene files name a material: "material": "wheel" reads assets/materials/wheel.json once per scene.
template <>
struct FieldCodec<PhysicsMaterialRef> {
    static Json toJson(const PhysicsMaterialRef& v) { return v ? Json(v->name()) : Json(nullptr); }
    static void fromJson(PhysicsMaterialRef& v, const Json& j, LoadContext& ctx);
};

}  // namespace cr
