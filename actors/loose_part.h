#pragma once
// LoosePart: what a crate's or a beam's piece and a ragdoll alien's part answer to the car's tools: the
// blade whirrs against it and a barrel's blast pushes it. The crate, the beam and the ragdoll alien give one
// to each of their parts as they set them up; a scene may also place one on anything that should behave so.
#include <span>

#include "actors/targets.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

namespace game {

class LoosePart : public cr::Component, public Cuttable, public Blastable {
public:
    // The type as scenes name it (it has no fields).
    static void describe(cr::Registry& registry);

    // Gives every object of the group (empty references are skipped) a LoosePart, unless it has one.
    static void markAll(std::span<const cr::ObjectRef> parts);

    bool bladeSings() const override { return true; }
    void takeBlast(const Blast& blast) override { blast.push(object()); }
};

}  // namespace game
