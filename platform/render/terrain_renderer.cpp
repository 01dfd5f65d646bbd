/*
 * Supplies a terrain's surface points, copied from the object's EdgeChainCollider on first use and
 * kept in points_, and lists the renderer in the scene's RenderWorld from onCreate to onDestroy.
 */
#include "platform/render/terrain_renderer.h"

#include <nlohmann/json.hpp>

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/render/render_world.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

// The chain belongs to the physics module; it is read through the registry by its field names, which keeps
// the renderer independent of the physics headers.
const std::vector<Vec2>& TerrainRenderer::localPoints() {
    if (loaded_) return points_;
    // Set before the search, so an object without a usable chain is not searched, or warned about,
    // on every call.
    loaded_ = true;
    points_.clear();
    for (auto& c : object().components()) {
        if (c->gone() || c->typeName() != "EdgeChainCollider" || !c->typeInfo()) continue;
        const FieldInfo* field = c->typeInfo()->field("points");
        if (!field) continue;
        const Json list = field->get(*c);
        Vec2 offset;
        if (const FieldInfo* off = c->typeInfo()->field("offset")) {
            const Json o = off->get(*c);
            // An offset that is not exactly two numbers is ignored.
            if (o.is_array() && o.size() == 2 && o[0].is_number() && o[1].is_number())
                offset = {o[0].get<float>(), o[1].get<float>()};
        }
        if (!list.is_array()) continue;
        for (const auto& p : list)
            if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number())
                points_.push_back(Vec2{p[0].get<float>(), p[1].get<float>()} + offset);
        // The first collider whose points form an array settles the search, even if it gives fewer
        // than two.
        break;
    }
    if (points_.size() < 2)
        runtime().log().write("warning: TerrainRenderer on '" + object().path() +
                              "' finds no EdgeChainCollider with two or more points; nothing is drawn");
    return points_;
}

void TerrainRenderer::onCreate() { RenderWorld::of(scene()).add(*this); }
void TerrainRenderer::onDestroy() { RenderWorld::of(scene()).remove(*this); }

}  // namespace cr
