#pragma once
// Component registry with reflection of public fields and operations. Scene files set fields by name;
// the headless runner reads and sets them and calls operations by name; reports dump them.
//
// Every .cpp that describes a type includes this header, so it stays free of the JSON library: a field's
// scene-file form is reached through FieldForm<V>, whose two functions are defined out of line, once per
// supported field type (platform/field_forms.cpp lists them). Component references and lists are thin
// templates over a non-template core (platform/registry.cpp). A field of a type that has no form fails to
// link, naming FieldForm<that type>.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/json_fwd.h"
#include "platform/load_context.h"  // FieldError, which describe() checks throw
#include "platform/object.h"
#include "platform/ref.h"

namespace cr {

class Component;
class LoadContext;

// A field type's scene-file form. `toJson` fills `out`; `fromJson` throws FieldError on a value of the
// wrong kind. Defined out of line for every supported type.
template <class V>
struct FieldForm {
    static void toJson(const V& v, Json& out);
    static void fromJson(V& v, const Json& j, LoadContext& ctx);
};

// The non-template core of the forms below and of the builder's operations.
namespace field_form {
constexpr std::size_t kAnyLength = static_cast<std::size_t>(-1);
// A list: `element(i, out)` writes the i-th entry.
void writeList(std::size_t count, const std::function<void(std::size_t, Json&)>& element, Json& out);
// Checks `j` is a list (of `length` entries unless kAnyLength), calls `resize` with its length, then
// `element` for each entry.
void readList(const Json& j, LoadContext& ctx, std::size_t length, const std::function<void(std::size_t)>& resize,
              const std::function<void(std::size_t, const Json&, LoadContext&)>& element);
// A component reference is written as its object's path (null when empty).
void writeObjectPath(const GameObject* object, Json& out);
// Reads a component reference: null calls `clear`; a path is resolved (at once or after the file is
// built) and `bind` must find a component of `type` on that object.
void readComponentRef(const Json& j, LoadContext& ctx, const std::type_info& type, const std::function<void()>& clear,
                      std::function<bool(GameObject*)> bind);
// An operation's argument.
int intArgument(const Json& a);
bool boolArgument(const Json& a);
float floatArgument(const Json& a);
}  // namespace field_form

template <class V>
struct FieldForm<std::vector<V>> {
    static void toJson(const std::vector<V>& v, Json& out) {
        field_form::writeList(v.size(), [&v](std::size_t i, Json& e) { FieldForm<V>::toJson(v[i], e); }, out);
    }
    static void fromJson(std::vector<V>& v, const Json& j, LoadContext& ctx) {
        // Resized first: deferred references keep pointing at stable elements.
        field_form::readList(
            j, ctx, field_form::kAnyLength,
            [&v](std::size_t n) {
                v.clear();
                v.resize(n);
            },
            [&v](std::size_t i, const Json& e, LoadContext& c) { FieldForm<V>::fromJson(v[i], e, c); });
    }
};

template <class V, std::size_t N>
struct FieldForm<std::array<V, N>> {
    static void toJson(const std::array<V, N>& v, Json& out) {
        field_form::writeList(N, [&v](std::size_t i, Json& e) { FieldForm<V>::toJson(v[i], e); }, out);
    }
    static void fromJson(std::array<V, N>& v, const Json& j, LoadContext& ctx) {
        field_form::readList(
            j, ctx, N, [](std::size_t) {},
            [&v](std::size_t i, const Json& e, LoadContext& c) { FieldForm<V>::fromJson(v[i], e, c); });
    }
};

// References to a component: the object's path; the first component of that type on it.
template <class T>
    requires std::is_base_of_v<Component, T>
struct FieldForm<Ref<T>> {
    static void toJson(const Ref<T>& v, Json& out) {
        auto* c = v.get();
        field_form::writeObjectPath(c ? &c->object() : nullptr, out);
    }
    static void fromJson(Ref<T>& v, const Json& j, LoadContext& ctx) {
        field_form::readComponentRef(
            j, ctx, typeid(T), [&v] { v.reset(); },
            [&v](GameObject* o) {
                v = firstOn(o);
                return static_cast<bool>(v);
            });
    }
    static Ref<T> firstOn(GameObject* o) {
        if (!o) return {};
        for (auto& c : o->components())
            if (auto t = std::dynamic_pointer_cast<T>(c); t && !c->gone()) return Ref<T>(t);
        return {};
    }
};

struct FieldInfo {
    std::string name;
    bool settable = true;  // false: shown in reports only (state the code fills itself)
    std::function<void(const Component&, Json&)> write;  // fills its argument with the field's value
    std::function<void(Component&, const Json&, LoadContext&)> set;
    Json get(const Component& c) const;  // the field's value (platform/registry.cpp)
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

    // A public field that scene files and the runner may set. The member may be the type's own or one it
    // inherits (a state block several types share).
    template <class V, class Owner>
        requires std::is_base_of_v<Owner, T>
    TypeBuilder& field(const char* name, V Owner::*member) { return add(name, static_cast<V T::*>(member), true); }
    // State the code fills itself: reported, never set from outside.
    template <class V, class Owner>
        requires std::is_base_of_v<Owner, T>
    TypeBuilder& readOnly(const char* name, V Owner::*member) {
        return add(name, static_cast<V T::*>(member), false);
    }
    // A field reached through accessors (a value kept elsewhere, such as a shared material's friction).
    template <class V>
    TypeBuilder& property(const char* name, std::function<V(const T&)> get, std::function<void(T&, V)> set) {
        FieldInfo f{name, static_cast<bool>(set), nullptr, nullptr};
        f.write = [get](const Component& c, Json& out) { FieldForm<V>::toJson(get(static_cast<const T&>(c)), out); };
        if (set)
            f.set = [set](Component& c, const Json& j, LoadContext& ctx) {
                V v{};
                FieldForm<V>::fromJson(v, j, ctx);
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
        info_.ops.push_back({name, ArgKind::Int, [fn](Component& c, const Json& a) {
                                 (static_cast<T&>(c).*fn)(field_form::intArgument(a));
                             }});
        return *this;
    }
    TypeBuilder& op(const char* name, void (T::*fn)(bool)) {
        info_.ops.push_back({name, ArgKind::Bool, [fn](Component& c, const Json& a) {
                                 (static_cast<T&>(c).*fn)(field_form::boolArgument(a));
                             }});
        return *this;
    }
    TypeBuilder& op(const char* name, void (T::*fn)(float)) {
        info_.ops.push_back({name, ArgKind::Float, [fn](Component& c, const Json& a) {
                                 (static_cast<T&>(c).*fn)(field_form::floatArgument(a));
                             }});
        return *this;
    }

private:
    template <class V>
    TypeBuilder& add(const char* name, V T::*member, bool settable) {
        FieldInfo f{name, settable, nullptr, nullptr};
        f.write = [member](const Component& c, Json& out) {
            FieldForm<V>::toJson(static_cast<const T&>(c).*member, out);
        };
        f.set = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldForm<V>::fromJson(static_cast<T&>(c).*member, j, ctx);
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
