/*
 * Reads, writes and runs the calls that data files attach to UI events, each naming a target
 * object, a Type.Operation and perhaps a fixed argument. The codec checks the form at load time
 * and only warns about unknown operations. At run time the runner passes each call to invoke(),
 * which finds the component and operation by name and returns an error text instead of throwing
 * for standard exceptions. The runner logs those errors and stops early only when a call has
 * replaced the active scene.
 */
#include "platform/ui/ui_call.h"

#include "platform/ui/ui_call_codec.h"

#include <exception>

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {
namespace {

constexpr const char* kSetActive = "GameObject.SetActive";

// The call's fixed argument, or null when it gives none.
const Json& givenArgument(const UiCall& call) {
    static const Json none;
    return call.arg ? *call.arg : none;
}

// The argument for an operation of `kind`: the call's own when given, else the event's; empty when neither fits.
bool chooseArgument(ArgKind kind, const Json& given, const Json& event, Json& out) {
    auto fits = [kind](const Json& j) {
        switch (kind) {
            case ArgKind::None: return true;
            // A number with a fraction part in its JSON type is refused even if it is whole: 2
            // fits Int, 2.0 does not. Float takes both. A slider's event value is a float, so an
            // Int operation bound to it needs a fixed argument.
            case ArgKind::Int: return j.is_number_integer();
            case ArgKind::Bool: return j.is_boolean();
            case ArgKind::Float: return j.is_number();
        }
        return false;
    };
    if (kind == ArgKind::None) {
        out = nullptr;
        return true;
    }
    // A fixed argument that does not fit is an error, not a reason to fall back on the event's:
    // "x" given to an Int operation fails even when the event carries 3.
    const Json& candidate = given.is_null() ? event : given;
    if (candidate.is_null() || !fits(candidate)) return false;
    out = candidate;
    return true;
}

const char* kindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "a whole number";
        case ArgKind::Bool: return "true or false";
        case ArgKind::Float: return "a number";
    }
    return "an argument";
}

// Makes one call; returns what went wrong, or an empty string.
std::string invoke(const UiCall& call, const Json& eventArg) {
    GameObject* target = call.target.get();
    if (!target) return "its target is gone";
    const size_t dot = call.call.find('.');
    // The first dot splits the name, and both sides must be non-empty: ".Op" and "Type." are
    // refused, while "A.b.c" means operation "b.c" of type "A".
    if (dot == std::string::npos || dot == 0 || dot + 1 == call.call.size())
        return "'" + call.call + "' is not Type.Operation";
    // SetActive belongs to the object itself and not to a component, so it is handled before the
    // component search.
    if (call.call == kSetActive) {
        Json shown;
        if (!chooseArgument(ArgKind::Bool, givenArgument(call), eventArg, shown)) return "GameObject.SetActive needs true or false";
        target->setActive(shown.get<bool>());
        return {};
    }
    const std::string typeName = call.call.substr(0, dot), opName = call.call.substr(dot + 1);
    std::shared_ptr<Component> component;
    // The first component of that type that is not gone takes the call; later ones of the same
    // type are not reached.
    for (const auto& c : target->components())
        if (!c->gone() && c->typeInfo() && c->typeInfo()->name == typeName) {
            component = c;  // held, so the operation may destroy its own object safely
            break;
        }
    if (!component) return "'" + target->path() + "' has no " + typeName;
    const OpInfo* op = component->typeInfo()->op(opName);
    if (!op) return typeName + " has no operation '" + opName + "'";
    Json argument;
    if (!chooseArgument(op->arg, givenArgument(call), eventArg, argument))
        return call.call + " takes " + kindName(op->arg) + ", and neither the call nor the event gives one";
    try {
        op->call(*component, argument);
    } catch (const std::exception& e) {
        return call.call + " failed: " + e.what();
    }
    return {};
}

}  // namespace

bool UiCallRunner::run(Component& owner, const char* event, const std::vector<UiCall>& calls) {
    return run(owner, event, calls, Json());
}

// Runs the calls in list order, and a failed one does not stop the rest. False tells the caller
// that the active scene is no longer the owner's, so it must not go on working with its own scene.
bool UiCallRunner::run(Component& owner, const char* event, const std::vector<UiCall>& calls, const Json& eventArg) {
    if (calls.empty()) return true;
    Runtime& runtime = owner.scene().runtime();
    // Kept only to compare addresses; it is not dereferenced after a call, when the scene may be
    // gone.
    const Scene* scene = &owner.scene();
    // Held for the duration: an operation may destroy this control or change its list of calls.
    const auto keepOwner = owner.shared_from_this();
    const auto keepObject = owner.object().shared_from_this();
    const std::vector<UiCall> copy = calls;
    // Built before the first call, while the owner still has its place in the scene and its path
    // can be read.
    const std::string who = owner.typeName() + " on '" + owner.object().path() + "'";
    for (const UiCall& call : copy) {
        const std::string error = invoke(call, eventArg);
        if (runtime.activeScene() != scene) return false;  // the scene was replaced under us
        if (error.empty()) continue;
        const std::string line = "error: ui: " + who + ", " + event + " call '" + call.call + "': " + error;
        // The set keeps every line already written, so a call that fails on each drag step is
        // logged once per runner. A different error text gives a new line.
        if (reported_.insert(line).second) runtime.log().write(line);
    }
    return true;
}

Json FieldCodec<UiCall>::toJson(const UiCall& v) {
    const GameObject* target = v.target.get();
    Json out = {{"target", target ? Json(target->path()) : Json(nullptr)}, {"call", v.call}};
    if (v.arg) out["arg"] = *v.arg;
    return out;
}

void FieldCodec<UiCall>::fromJson(UiCall& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) throw FieldError(R"(expected a call {"target": "/Object", "call": "Type.Operation"})");
    // Unknown keys are refused so that a misspelt "arg" does not silently vanish. "comment" is
    // accepted but not stored, so toJson does not write it back.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg" && it.key() != "comment")
            throw FieldError("a call has no key \"" + it.key() + "\" (target, call, arg)");
    const auto call = j.find("call");
    if (call == j.end() || !call->is_string()) throw FieldError("a call needs \"call\": \"Type.Operation\"");
    const std::string text = call->get<std::string>();
    const size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        throw FieldError("\"call\": '" + text + "' is not Type.Operation");
    const auto target = j.find("target");
    if (target == j.end() || !target->is_string()) throw FieldError("a call needs \"target\": an object path");
    // v is first changed here, after the keys, the call's form and the target's type have passed.
    v.call = text;
    const auto arg = j.find("arg");
    // An explicit null counts as no argument, which lets the event's own argument through in
    // chooseArgument.
    v.arg = arg != j.end() && !arg->is_null() ? std::make_shared<const Json>(*arg) : nullptr;
    FieldCodec<ObjectRef>::fromJson(v.target, *target, ctx);
    // Not refused: the operation may belong to a type that is still to come; warn now, log again when pressed.
    const std::string typeName = text.substr(0, dot), opName = text.substr(dot + 1);
    // invoke() handles this name itself, so a registry lookup would only give a false warning.
    if (text == kSetActive) return;
    const TypeInfo* type = ctx.runtime().registry().find(typeName);
    if (!type || !type->op(opName))
        ctx.runtime().log().write("warning: " + (ctx.where().empty() ? std::string("a UI call") : ctx.where()) + ": '" +
                                  text + "' is not a known operation");
}

}  // namespace cr
