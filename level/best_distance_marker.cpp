/*
 * Finds the height of the ground at an x and stands a marker decal there. Chain edges are compared
 * in world space and the highest hit wins, so where one stretch of ground lies above another the
 * upper one counts.
 */
#include "level/best_distance_marker.h"

#include <algorithm>

#include "level/names.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/render/world_decal.h"
#include "platform/scene.h"

namespace game {

std::optional<float> groundHeightAt(const cr::Scene& scene, float x) {
    std::optional<float> top;
    for (cr::EdgeChainCollider* chain : scene.findComponents<cr::EdgeChainCollider>()) {
        const cr::GameObject& o = chain->object();
        if (!o.compareTag(tags::kLand)) continue;
        const auto& points = chain->points();
        for (size_t i = 1; i < points.size(); ++i) {
            const cr::Vec2 a = o.transformPoint(points[i - 1] + chain->offset()), b = o.transformPoint(points[i] + chain->offset());
            const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            if (x < x0 || x > x1) continue;
            // Interpolates along the edge: from (0, 2) to (4, 4), x = 1 gives 2.5. A vertical edge
            // would divide by zero, so its upper end is taken.
            const float y = x1 > x0 ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : std::max(a.y, b.y);
            if (!top || y > *top) top = y;
        }
    }
    return top;
}

std::shared_ptr<cr::WorldDecal> placeBestMarker(cr::Scene& scene, float x, float fallbackY) {
    cr::WorldDecal d;
    d.sprite = cr::SpriteName{kBestMarkerSprite};
    d.pivot = {0.5f, 0.0f};  // the foot of the post
    d.position = {x, groundHeightAt(scene, x).value_or(fallbackY)};
    d.order = kBestMarkerOrder;
    return cr::addWorldDecal(scene, std::move(d));
}

}  // namespace game
