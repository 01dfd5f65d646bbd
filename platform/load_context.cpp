/*
 * Checks the object paths and asset names met while a scene loads, throwing FieldError for a bad
 * one. A path is looked up at once or, while deferring, queued with its base and place of reading
 * until resolveDeferred().
 */
#include "platform/load_context.h"

#include "platform/asset_source.h"
#include "platform/field_codec.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

void LoadContext::resolveObject(const std::string& path, std::function<void(GameObject*)> assign) {
    Pending p{path, base_, where_, std::move(assign)};
    if (defer_)
        pending_.push_back(std::move(p));
    else
        resolveOne(p);
}

void LoadContext::resolveOne(const Pending& p) {
    GameObject* target = scene_.findPath(p.path, p.base);
    if (!target) throw FieldError("no object at path '" + p.path + "'");
    p.assign(target);
}

void LoadContext::resolveDeferred() {
    // The list is moved out first, so a path queued by an assign callback cannot disturb this
    // loop. If one path fails, the rest of the list is dropped.
    auto pending = std::move(pending_);
    pending_.clear();
    for (const auto& p : pending) {
        try {
            resolveOne(p);
        } catch (const FieldError& e) {
            throw FieldError(p.where + ": " + e.what());
        }
    }
}

void LoadContext::requireAsset(const std::string& assetPath) const {
    if (assetPath.find("..") != std::string::npos || assetPath.starts_with('/'))
        throw FieldError("asset name '" + assetPath + "' leaves the assets folder");
    if (auto problem = assetNameProblem(assetPath)) throw FieldError("asset name '" + assetPath + "' refused: " + *problem);
    if (!runtime_.assets().exists(assetPath)) throw FieldError("missing asset '" + assetPath + "'");
}

void FieldCodec<ObjectRef>::fromJson(ObjectRef& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) throw FieldError("expected an object path");
    // The callback holds a reference to v, so a deferred field must stay at the same address until
    // it is resolved.
    ctx.resolveObject(j.get<std::string>(), [&v](GameObject* o) { v = o->ref(); });
}

const char* registeredTypeName(const std::type_info& type, LoadContext& ctx) {
    const TypeInfo* info = ctx.runtime().registry().find(std::type_index(type));
    return info ? info->name.c_str() : "component of the expected type";
}

}  // namespace cr
