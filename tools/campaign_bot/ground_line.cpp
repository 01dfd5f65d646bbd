/*
 * Turns the land object's edge chain into a list of world points sorted by x, from which height
 * and slope at any x are interpolated; with fewer than two points the ground reads as flat at 0.
 */
#include "tools/campaign_bot/ground_line.h"

#include <algorithm>
#include <cmath>

#include "level/names.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/scene.h"

namespace bot {

GroundLine::GroundLine(const cr::Scene& level) {
    const cr::GameObject* land = level.find(game::objects::kLand);
    const auto* chain = land ? land->getComponent<cr::EdgeChainCollider>() : nullptr;
    if (!chain) return;
    const cr::Vec3 at = land->position();
    for (const cr::Vec2& p : chain->points()) points_.push_back({p.x + at.x, p.y + at.y});
    std::sort(points_.begin(), points_.end(), [](cr::Vec2 a, cr::Vec2 b) { return a.x < b.x; });
}

float GroundLine::heightAt(float x) const {
    if (empty()) return 0;
    if (x <= points_.front().x) return points_.front().y;
    if (x >= points_.back().x) return points_.back().y;
    // The end checks above leave x strictly inside the range, so hi - 1 exists. Between (0,0) and
    // (10,5), x 4 gives t 0.4 and height 2.
    auto hi = std::lower_bound(points_.begin(), points_.end(), x, [](cr::Vec2 p, float v) { return p.x < v; });
    auto lo = hi - 1;
    const float t = hi->x == lo->x ? 0 : (x - lo->x) / (hi->x - lo->x);
    return lo->y + t * (hi->y - lo->y);
}

float GroundLine::slopeDegAt(float x, float half) const {
    // A rise of 1.6 over the default 1.6 m span gives 45 degrees.
    const float rise = heightAt(x + half) - heightAt(x - half);
    return std::atan2(rise, 2 * half) * 180.0f / 3.14159265f;
}

}  // namespace bot
