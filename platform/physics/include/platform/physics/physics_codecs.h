#pragma once
// The scene-file forms of the physics value types, for the files that describe fields of those types.
// Defined in physics_codecs.cpp, so a file that describes fields compiles none of their JSON work.
#include "platform/field_codec.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/physics_types.h"

namespace cr {

template <>
struct FieldCodec<BodyType> {
    static Json toJson(BodyType v);
    static void fromJson(BodyType& v, const Json& j, LoadContext&);
};

template <>
struct FieldCodec<BodyConstraints> {
    static Json toJson(BodyConstraints v);
    static void fromJson(BodyConstraints& v, const Json& j, LoadContext&);
};

template <>
struct FieldCodec<JointMotor> {
    static Json toJson(const JointMotor& v);
    static void fromJson(JointMotor& v, const Json& j, LoadContext& ctx);
};

template <>
struct FieldCodec<JointSuspension> {
    static Json toJson(const JointSuspension& v);
    static void fromJson(JointSuspension& v, const Json& j, LoadContext& ctx);
};

// Scene files name a material: "material": "wheel" reads assets/materials/wheel.json once per scene.
template <>
struct FieldCodec<PhysicsMaterialRef> {
    static Json toJson(const PhysicsMaterialRef& v);
    static void fromJson(PhysicsMaterialRef& v, const Json& j, LoadContext& ctx);
};

}  // namespace cr
