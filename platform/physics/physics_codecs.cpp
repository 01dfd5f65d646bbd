/*
 * Converts physics field values to and from JSON: enums as fixed words, motor and suspension as
 * small objects, and a material, written only, as its name or null. Unknown words and members
 * throw FieldError. The object readers fill a copy of the current value and assign it after all
 * checks pass, so a failed read leaves the old value whole.
 */
#include "platform/physics/physics_codecs.h"

#include <initializer_list>
#include <string>

namespace cr {
namespace {

// Reads the members of a small record; unknown members and wrong kinds are refused.
template <class Member>
void readMember(const Json& j, const char* name, Member& out, LoadContext& ctx) {
    auto it = j.find(name);
    // A missing member is no error: out keeps the value it came with.
    if (it == j.end()) return;
    try {
        FieldCodec<Member>::fromJson(out, *it, ctx);
    } catch (const FieldError& e) {
        // Puts the member's name in front, so the message tells which part of the object was
        // refused.
        throw FieldError(std::string(name) + ": " + e.what());
    }
}

// Run before any member is read, so a misspelt name is reported instead of being ignored as
// missing.
void onlyMembers(const Json& j, std::initializer_list<const char*> names) {
    if (!j.is_object()) throw FieldError("expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* n : names) known = known || it.key() == n;
        if (!known) throw FieldError("unknown member \"" + it.key() + "\"");
    }
}

}  // namespace

Json FieldCodec<BodyType>::toJson(BodyType v) {
    return v == BodyType::Dynamic ? "dynamic" : v == BodyType::Kinematic ? "kinematic" : "static";
}

void FieldCodec<BodyType>::fromJson(BodyType& v, const Json& j, LoadContext&) {
    // A value that is not a string ends in the same error as an unknown word, and v stays
    // untouched.
    const std::string s = j.is_string() ? j.get<std::string>() : std::string();
    if (s == "dynamic") v = BodyType::Dynamic;
    else if (s == "kinematic") v = BodyType::Kinematic;
    else if (s == "static") v = BodyType::Static;
    else throw FieldError("expected \"dynamic\", \"kinematic\" or \"static\"");
}

Json FieldCodec<BodyConstraints>::toJson(BodyConstraints v) {
    return v == BodyConstraints::None ? "none" : "freezeRotation";
}

void FieldCodec<BodyConstraints>::fromJson(BodyConstraints& v, const Json& j, LoadContext&) {
    const std::string s = j.is_string() ? j.get<std::string>() : std::string();
    if (s == "none") v = BodyConstraints::None;
    else if (s == "freezeRotation") v = BodyConstraints::FreezeRotation;
    else throw FieldError("expected \"none\" or \"freezeRotation\"");
}

Json FieldCodec<JointMotor>::toJson(const JointMotor& v) {
    return {{"motorSpeed", FieldCodec<float>::toJson(v.motorSpeed)},
            {"maxMotorTorque", FieldCodec<float>::toJson(v.maxMotorTorque)}};
}

void FieldCodec<JointMotor>::fromJson(JointMotor& v, const Json& j, LoadContext& ctx) {
    onlyMembers(j, {"motorSpeed", "maxMotorTorque"});
    // Starts from the current value: reading only a motorSpeed of 90 over speed 0 and torque 50
    // gives 90 and 50.
    JointMotor m = v;
    readMember(j, "motorSpeed", m.motorSpeed, ctx);
    readMember(j, "maxMotorTorque", m.maxMotorTorque, ctx);
    if (m.maxMotorTorque < 0) throw FieldError("maxMotorTorque must not be negative");
    v = m;
}

Json FieldCodec<JointSuspension>::toJson(const JointSuspension& v) {
    return {{"dampingRatio", FieldCodec<float>::toJson(v.dampingRatio)},
            {"frequency", FieldCodec<float>::toJson(v.frequency)},
            {"angle", FieldCodec<float>::toJson(v.angle)}};
}

void FieldCodec<JointSuspension>::fromJson(JointSuspension& v, const Json& j, LoadContext& ctx) {
    onlyMembers(j, {"dampingRatio", "frequency", "angle"});
    JointSuspension s = v;
    readMember(j, "dampingRatio", s.dampingRatio, ctx);
    readMember(j, "frequency", s.frequency, ctx);
    readMember(j, "angle", s.angle, ctx);
    // Checked on the merged copy, before v is assigned. Zero is allowed for both; the angle may
    // have either sign.
    if (s.dampingRatio < 0) throw FieldError("dampingRatio must not be negative");
    if (s.frequency < 0) throw FieldError("frequency must not be negative");
    v = s;
}

Json FieldCodec<PhysicsMaterialRef>::toJson(const PhysicsMaterialRef& v) {
    return v ? Json(v->name()) : Json(nullptr);
}

}  // namespace cr
