/*
 * Tags a group's objects with LoosePart, checking for an existing one first so that a repeated
 * call adds nothing.
 */
#include "actors/loose_part.h"

#include "platform/object.h"
#include "platform/registry.h"

namespace game {

void LoosePart::markAll(std::span<const cr::ObjectRef> parts) {
    for (const auto& part : parts)
        if (part && !part->getComponent<LoosePart>()) part->addComponent<LoosePart>();
}

void LoosePart::describe(cr::Registry& registry) { registry.add<LoosePart>("LoosePart"); }

}  // namespace game
