/*
 * Builds one JSON picture of the runtime at the moment of the call: clock values, the active
 * scene's name and an entry for each object that is not destroyed, hidden ones included. Each
 * entry carries the fields that dumpFields reads from its components. Without a scene the name and
 * the object list are empty.
 */
#include "platform/runner/report.h"

#include "platform/runner/inspect.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

nlohmann::json snapshot(Runtime& runtime) {
    auto& time = runtime.time();
    Scene* scene = runtime.activeScene();
    nlohmann::json objects = nlohmann::json::array();
    if (scene) {
        for (auto* o : scene->allObjects()) {
            nlohmann::json components = nlohmann::json::object();
            for (auto& c : o->components()) {
                if (c->gone()) continue;
                std::string key = c->typeName();
                // Three Wheel components get the keys Wheel, Wheel#2 and Wheel#3; without the
                // number a later one would overwrite the first.
                for (int n = 2; components.contains(key); ++n) key = c->typeName() + "#" + std::to_string(n);
                components[key] = dumpFields(*c);
            }
            const Vec3 p = o->position();
            objects.push_back({{"name", o->name()},
                               {"path", o->path()},
                               {"tag", o->tag()},
                               {"layer", o->layer()},
                               {"active", o->activeSelf()},
                               {"activeInHierarchy", o->activeInHierarchy()},
                               {"position", {p.x, p.y, p.z}},
                               {"rotation", o->rotation()},
                               {"components", std::move(components)}});
        }
    }
    return {{"frame", time.frameCount},
            {"scene", scene ? scene->name() : std::string()},
            {"timeScale", time.timeScale},
            {"fixedDeltaTime", time.fixedDeltaTime},
            {"objects", std::move(objects)}};
}

}  // namespace cr
