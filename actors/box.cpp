#include "actors/box.h"

#include "platform/object.h"

namespace game {

cr::Collider* Box::intactCollider() { return object().getComponent<cr::BoxCollider>(); }

}  // namespace game
