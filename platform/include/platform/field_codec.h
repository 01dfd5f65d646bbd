#pragma once
// FieldCodec<V>: how a value of type V is written to and read from JSON (scene files, runner, reports).
// Read functions throw FieldError on a value of the wrong kind. Lists, arrays and component references are
// the registry's (FieldForm in platform/registry.h), which reaches these through platform/field_forms.cpp.
#include <array>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets.h"
#include "platform/json_fwd.h"
#include "platform/load_context.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace cr {

const char* registeredTypeName(const std::type_info& type, LoadContext& ctx);

template <class V, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static Json toJson(bool v) { return v; }
    static void fromJson(bool& v, const Json& j, LoadContext&) {
        if (!j.is_boolean()) throw FieldError("expected true or false");
        v = j.get<bool>();
    }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static Json toJson(V v) {
        if (!std::isfinite(v)) return nullptr;
        // The shortest decimal that reads back to the same value: 0.3f shows as 0.3, not 0.30000001192092896.
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        *end = '\0';
        return std::strtod(buffer, nullptr);
    }
    static void fromJson(V& v, const Json& j, LoadContext&) {
        if (!j.is_number()) throw FieldError("expected a number");
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<V>::max()))
            throw FieldError("number out of range");
        v = static_cast<V>(d);
    }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static Json toJson(V v) { return v; }
    static void fromJson(V& v, const Json& j, LoadContext&) {
        if (!j.is_number()) throw FieldError("expected a whole number");
        const double d = j.get<double>();
        if (d != std::floor(d)) throw FieldError("expected a whole number");
        if (d < static_cast<double>(std::numeric_limits<V>::min()) ||
            d > static_cast<double>(std::numeric_limits<V>::max()))
            throw FieldError("whole number out of range");
        v = j.is_number_float() ? static_cast<V>(d) : j.get<V>();
    }
};

template <>
struct FieldCodec<std::string> {
    static Json toJson(const std::string& v) { return v; }
    static void fromJson(std::string& v, const Json& j, LoadContext&) {
        if (!j.is_string()) throw FieldError("expected a string");
        v = j.get<std::string>();
    }
};

template <>
struct FieldCodec<Vec2> {
    static Json toJson(Vec2 v) { return Json::array({v.x, v.y}); }
    static void fromJson(Vec2& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array() || j.size() != 2) throw FieldError("expected [x, y]");
        FieldCodec<float>::fromJson(v.x, j[0], ctx);
        FieldCodec<float>::fromJson(v.y, j[1], ctx);
    }
};

template <>
struct FieldCodec<Vec3> {
    static Json toJson(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
    static void fromJson(Vec3& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array() || (j.size() != 2 && j.size() != 3)) throw FieldError("expected [x, y] or [x, y, z]");
        FieldCodec<float>::fromJson(v.x, j[0], ctx);
        FieldCodec<float>::fromJson(v.y, j[1], ctx);
        v.z = 0;
        if (j.size() == 3) FieldCodec<float>::fromJson(v.z, j[2], ctx);
    }
};

template <class Kind>
struct FieldCodec<AssetName<Kind>> {
    static Json toJson(const AssetName<Kind>& v) { return v.empty() ? Json(nullptr) : Json(v.name); }
    static void fromJson(AssetName<Kind>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v.name.clear();
            return;
        }
        if (!j.is_string()) throw FieldError("expected an asset name");
        AssetName<Kind> candidate{j.get<std::string>()};
        ctx.requireAsset(candidate.path());
        v = std::move(candidate);
    }
};

// Object references: "/Root/Child" from the scene root, or relative to the component's object.
template <>
struct FieldCodec<ObjectRef> {
    static Json toJson(const ObjectRef& v) {
        auto* o = v.get();
        return o ? Json(o->path()) : Json(nullptr);
    }
    static void fromJson(ObjectRef& v, const Json& j, LoadContext& ctx);
};

// Animator.controller is checked when a scene is read: a broken animation file refuses the scene with an
// error naming the file and the place in it (platform/render/animator.cpp). Declared here, beside the general
// asset name form above, so no file can fall back to that one by missing this.
template <>
struct FieldCodec<AnimationName> {
    static Json toJson(const AnimationName& v) { return v.empty() ? Json(nullptr) : Json(v.name); }
    static void fromJson(AnimationName& v, const Json& j, LoadContext& ctx);
};

}  // namespace cr
