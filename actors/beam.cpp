#include "actors/beam.h"

#include "platform/object.h"

namespace game {

cr::Collider* Beam::intactCollider() { return object().getComponent<cr::CapsuleCollider>(); }

}  // namespace game
