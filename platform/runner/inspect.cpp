/*
 * Reaches component fields and operations by text names. Reads, writes and calls share one path:
 * the target is split into a component part and a list of names, the component is looked up in the
 * active scene, and its registered type supplies the field or operation by the first name. Values
 * travel as JSON, and further names lead into a record or list inside a field. A failed lookup or
 * a misfit argument is thrown as ScriptError, which the runner turns into a stopped run.
 */
#include "platform/runner/inspect.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/file_text.h"
#include "platform/load_context.h"
#include "platform/registry.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {
namespace {

struct Target {
    Component* component;
    const TypeInfo* type;
    std::vector<std::string> path;  // member names after TYPE
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        // On the last part at is npos and the count wraps to a huge number, which substr cuts to
        // the end of the text. There is always at least one part, so callers may use path.front().
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

Scene& activeScene(Runtime& runtime) {
    if (!runtime.activeScene()) throw ScriptError("no scene is loaded");
    return *runtime.activeScene();
}

// "OBJECT/TYPE.a.b" → component and ["a", "b"].
Target resolve(Runtime& runtime, const std::string& target) {
    // The dot is searched from the last slash on, so dots in object names do not count. "Main
    // Camera/Zoom.level.x" has its slash at 11 and its dot at 16: the component is "Main
    // Camera/Zoom" and the path is level, x.
    const size_t slash = target.rfind('/');
    const size_t dot = target.find('.', slash == std::string::npos ? 0 : slash);
    if (dot == std::string::npos) throw ScriptError("'" + target + "' must be TYPE.NAME");
    Component& c = findComponentBySpec(activeScene(runtime), target.substr(0, dot));
    if (!c.typeInfo()) throw ScriptError("'" + target + "': the component has no registered type");
    return {&c, c.typeInfo(), split(target.substr(dot + 1), '.')};
}

// A member of a record by name, or an element of a list by number ("SaveLoad.car.1.0").
const nlohmann::json& member(const nlohmann::json& value, const std::string& part, const std::string& target) {
    if (value.is_object() && value.contains(part)) return value[part];
    // Under ten digits the number is at most 999999999, so stoul cannot overflow. A sign or a
    // blank fails the digit test.
    if (value.is_array() && !part.empty() && part.size() < 10 && part.find_first_not_of("0123456789") == std::string::npos) {
        const size_t index = std::stoul(part);
        if (index < value.size()) return value[index];
    }
    throw ScriptError("'" + target + "': no member '" + part + "'");
}

}  // namespace

Component& findComponentBySpec(Scene& scene, const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string typeName = slash == std::string::npos ? target : target.substr(slash + 1);
    if (!scene.runtime().registry().find(typeName)) throw ScriptError("unknown component type '" + typeName + "'");
    auto matches = [&](const Component& c) { return !c.gone() && c.typeInfo() && c.typeInfo()->name == typeName; };
    if (slash == std::string::npos) {
        for (auto* o : scene.allObjects())
            for (auto& c : o->components())
                if (matches(*c)) return *c;
        throw ScriptError("no " + typeName + " in scene '" + scene.name() + "'");
    }
    const std::string objectSpec = target.substr(0, slash);
    for (auto* o : scene.allObjects()) {
        const bool named = objectSpec.starts_with('/') ? o->path() == objectSpec : o->name() == objectSpec;
        // An object of the right name without the component does not end the search: a later one
        // with the same name may have it.
        if (!named) continue;
        for (auto& c : o->components())
            if (matches(*c)) return *c;
    }
    throw ScriptError("no object '" + objectSpec + "' with a " + typeName + " in scene '" + scene.name() + "'");
}

nlohmann::json readField(Runtime& runtime, const std::string& typeDotField) {
    Target t = resolve(runtime, typeDotField);
    const FieldInfo* field = t.type->field(t.path.front());
    if (!field) throw ScriptError(t.type->name + " has no field '" + t.path.front() + "'");
    nlohmann::json value = field->get(*t.component);
    const nlohmann::json* at = &value;
    for (size_t i = 1; i < t.path.size(); ++i) at = &member(*at, t.path[i], typeDotField);
    return *at;
}

void writeField(Runtime& runtime, const std::string& typeDotField, const nlohmann::json& value) {
    Target t = resolve(runtime, typeDotField);
    const FieldInfo* field = t.type->field(t.path.front());
    if (!field) throw ScriptError(t.type->name + " has no field '" + t.path.front() + "'");
    if (!field->settable || !field->set) throw ScriptError(t.type->name + "." + field->name + " cannot be set");
    nlohmann::json whole = value;
    if (t.path.size() > 1) {  // change one member of a record, then set the record as a whole
        whole = field->get(*t.component);
        nlohmann::json* at = &whole;
        // For "SaveLoad.car.1.0" and the value 5, a car of [[1,2],[3,4]] becomes [[1,2],[5,4]].
        // member() throws on a missing name, so this changes existing members and adds none. The
        // cast is allowed because whole itself is not const.
        for (size_t i = 1; i < t.path.size(); ++i)
            at = const_cast<nlohmann::json*>(&member(*at, t.path[i], typeDotField));
        *at = value;
    }
    LoadContext ctx(runtime, activeScene(runtime), &t.component->object(), false);
    try {
        field->set(*t.component, whole, ctx);
    } catch (const FieldError& e) {
        throw ScriptError("cannot set " + typeDotField + ": " + e.what());
    }
}

void callOperation(Runtime& runtime, const std::string& typeDotOp, const nlohmann::json& argument) {
    Target t = resolve(runtime, typeDotOp);
    if (t.path.size() != 1) throw ScriptError("'" + typeDotOp + "' must be TYPE.OPERATION");
    const OpInfo* op = t.type->op(t.path.front());
    if (!op) throw ScriptError(t.type->name + " has no operation '" + t.path.front() + "'");
    // A whole number also fits Float, but 2.0 does not fit Int.
    const bool fits = (op->arg == ArgKind::None && argument.is_null()) ||
                      (op->arg == ArgKind::Int && argument.is_number_integer()) ||
                      (op->arg == ArgKind::Bool && argument.is_boolean()) ||
                      (op->arg == ArgKind::Float && argument.is_number());
    if (!fits) throw ScriptError("'" + typeDotOp + "' was given the wrong argument");
    if (op->arg == ArgKind::Int) {
        // Unsigned values are compared as unsigned: read as int64_t, 18446744073709551615 would
        // become -1 and pass.
        const bool inRange = argument.is_number_unsigned()
                                 ? argument.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                                 : argument.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                       argument.get<int64_t>() <= std::numeric_limits<int>::max();
        if (!inRange) throw ScriptError("'" + typeDotOp + "' takes a 32-bit whole number, not " + argument.dump());
    }
    // 1e39 is finite as a double but infinite as a float, so the test is made after narrowing.
    if (op->arg == ArgKind::Float && !std::isfinite(static_cast<float>(argument.get<double>())))
        throw ScriptError("'" + typeDotOp + "' takes a number in the 32-bit float range, not " + argument.dump());
    op->call(*t.component, argument);
}

nlohmann::json dumpFields(const Component& component) {
    nlohmann::json out = nlohmann::json::object();
    // Written first, so a registered field named enabled would replace it.
    out["enabled"] = component.enabled();
    if (!component.typeInfo()) return out;
    for (const auto& f : component.typeInfo()->fields) out[f.name] = f.get(component);
    return out;
}

nlohmann::json parseScriptValue(const std::string& text) {
    if (text.empty()) return "";
    nlohmann::json parsed;
    // A bare null stays the text "null", so it is not taken for the JSON null that means no
    // argument in callOperation. Text that is not JSON, such as Big Red, is kept as typed.
    if (!parseJsonText(text, parsed) && !parsed.is_null()) return parsed;  // numbers, true/false, "strings", [lists], {records}
    return text;
}

}  // namespace cr
