/*
 * Gives the shared breakable behaviour a beam's own parts: a capsule as the intact collider and
 * its registered names.
 */
#include "actors/beam.h"

#include "platform/object.h"
#include "platform/registry.h"

namespace game {

cr::Collider* Beam::intactCollider() { return object().getComponent<cr::CapsuleCollider>(); }

void Beam::describe(cr::Registry& registry) { describeShared(registry.add<Beam>("Beam"), "BeamBroken", false); }

}  // namespace game
