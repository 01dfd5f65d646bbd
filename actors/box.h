#pragma once
// Box: a breakable crate (breakable.h). The car's cutter breaks it as well as force does; frozen again once
// the car is 9 m past.
#include "actors/breakable.h"

namespace cr {
class Registry;
}

namespace game {

class Box : public Breakable {
public:
    // The type as scenes name it, with its fields.
    static void describe(cr::Registry& registry);
    Box() : Breakable({"crate", 9, true}) {}

protected:
    cr::Collider* intactCollider() override;
};

}  // namespace game
