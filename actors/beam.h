#pragma once
// Beam: a breakable beam (breakable.h). Only force breaks it (the cutter alone does nothing to it); frozen
// again once the car is 6 m past.
#include "actors/breakable.h"

namespace cr {
class Registry;
}

namespace game {

class Beam : public Breakable {
public:
    // The type as scenes name it, with its fields.
    static void describe(cr::Registry& registry);
    Beam() : Breakable({"beam", 6, false}) {}

protected:
    cr::Collider* intactCollider() override;
};

}  // namespace game
