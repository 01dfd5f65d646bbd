#pragma once
// Component registry with reflection of public fields and operations. Scene files set fields by name;
// the headless runner reads and sets them and calls operations by name; reports dump them.
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

// Every field type's scene-file form, so a type described here can use any of them. Only .cpp files that
// describe types include this; the types' own headers stay free of the JSON library.
#include "platform/audio/mixer_group_codec.h"
#include "platform/field_codec.h"
#include "platform/physics/physics_codecs.h"
#include "platform/ui/ui_call_codec.h"

namespace cr {

class Component;

struct FieldInfo {
    std::string name;
    bool settable = true;  // false: shown in reports only (state the code fills itself)
    std::function<Json(const Component&)> get;
    std::function<void(Component&, const Json&, LoadContext&)> set;
};

enum class ArgKind { None, Int, Bool, Float };

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Json&)> call;  // Json holds the argument (null when none)
};

struct TypeInfo {
    std::string name;
    std::function<std::shared_ptr<Component>()> create;
    // Whether the type has a fixed or per-frame step of its own: the frame loop calls only those that do.
    bool hasFixedStep = true;
    bool hasFrameStep = true;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    const FieldInfo* field(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OpInfo* op(const std::string& n) const {
        for (auto& o : ops)
            if (o.name == n) return &o;
        return nullptr;
    }
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A public field that scene files and the runner may set.
    template <class V>
    TypeBuilder& field(const char* name, V T::*member) { return add(name, member, true); }
    // State the code fills itself: reported, never set from outside.
    template <class V>
    TypeBuilder& readOnly(const char* name, V T::*member) { return add(name, member, false); }
    // A field reached through accessors (a value kept elsewhere, such as a shared material's friction).
    template <class V>
    TypeBuilder& property(const char* name, std::function<V(const T&)> get, std::function<void(T&, V)> set) {
        FieldInfo f{name, static_cast<bool>(set), nullptr, nullptr};
        f.get = [get](const Component& c) { return FieldCodec<V>::toJson(get(static_cast<const T&>(c))); };
        if (set)
            f.set = [set](Component& c, const Json& j, LoadContext& ctx) {
                V v{};
                FieldCodec<V>::fromJson(v, j, ctx);
                set(static_cast<T&>(c), std::move(v));
            };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& op(const char* name, void (T::*fn)()) {
        info_.ops.push_back({name, ArgKind::None, [fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& op(const char* name, void (T::*fn)(int)) {
        info_.ops.push_back({name, ArgKind::Int,
                             [fn](Component& c, const Json& a) { (static_cast<T&>(c).*fn)(a.get<int>()); }});
        return *this;
    }
    TypeBuilder& op(const char* name, void (T::*fn)(bool)) {
        info_.ops.push_back({name, ArgKind::Bool,
                             [fn](Component& c, const Json& a) { (static_cast<T&>(c).*fn)(a.get<bool>()); }});
        return *this;
    }
    TypeBuilder& op(const char* name, void (T::*fn)(float)) {
        info_.ops.push_back({name, ArgKind::Float,
                             [fn](Component& c, const Json& a) { (static_cast<T&>(c).*fn)(a.get<float>()); }});
        return *this;
    }

private:
    template <class V>
    TypeBuilder& add(const char* name, V T::*member, bool settable) {
        FieldInfo f{name, settable, nullptr, nullptr};
        f.get = [member](const Component& c) { return FieldCodec<V>::toJson(static_cast<const T&>(c).*member); };
        f.set = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldCodec<V>::fromJson(static_cast<T&>(c).*member, j, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    TypeInfo& info_;
};

class Registry {
public:
    template <class T>
    TypeBuilder<T> add(const std::string& name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->create = [] { return std::make_shared<T>(); };
        // A type that does not declare the step finds the base's empty one under its name.
        info->hasFixedStep = !std::is_same_v<decltype(&T::onFixedStep), void (Component::*)()>;
        info->hasFrameStep = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
        TypeInfo& ref = *info;
        byName_[name] = info.get();
        byType_[std::type_index(typeid(T))] = info.get();
        types_.push_back(std::move(info));
        return TypeBuilder<T>(ref);
    }
    const TypeInfo* find(const std::string& name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }
    const TypeInfo* find(std::type_index type) const {
        auto it = byType_.find(type);
        return it == byType_.end() ? nullptr : it->second;
    }

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, const TypeInfo*> byName_;
    std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

}  // namespace cr
