#include "actors/box.h"

#include "actors/breakable_fields.h"
#include "platform/object.h"
#include "platform/registry.h"

namespace game {

cr::Collider* Box::intactCollider() { return object().getComponent<cr::BoxCollider>(); }

void Box::describe(cr::Registry& registry) { breakableFields(registry.add<Box>("Box"), "BoxBroken", true); }

}  // namespace game
