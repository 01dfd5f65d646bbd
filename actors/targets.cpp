/*
 * Turns a blast into a force on one body, which grows with the distance from the centre.
 */
#include "actors/targets.h"

#include "platform/physics/rigid_body.h"

namespace game {

void Blast::push(cr::GameObject& target) const {
    auto* body = target.getComponent<cr::RigidBody>();
    if (!body) return;
    const auto p = target.position();
    // With centre (2, 1), target (5, 3) and power 10 the force is (30, 20); a target exactly at
    // the centre gets none.
    body->addForceAtPosition({(p.x - centre.x) * power, (p.y - centre.y) * power}, centre);
}

}  // namespace game
