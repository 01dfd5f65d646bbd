/*
 * Supplies what a crate adds to Breakable: its box collider and its registration, cutter flag
 * included.
 */
#include "actors/box.h"

#include "platform/object.h"
#include "platform/registry.h"

namespace game {

cr::Collider* Box::intactCollider() { return object().getComponent<cr::BoxCollider>(); }

void Box::describe(cr::Registry& registry) { describeShared(registry.add<Box>("Box"), "BoxBroken", true); }

}  // namespace game
