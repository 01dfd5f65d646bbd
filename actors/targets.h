#pragma once
// The questions the car's tools ask of what they touch. The gun, the cutter's sound and a barrel's blast and
// trigger look for these interfaces on the touched object's components; none of them reads a tag or another
// component's fields. Actors answer them themselves; the loose parts of a crate, a beam or a ragdoll alien
// carry a small component of their own that answers (loose_part.h).
#include "platform/math.h"
#include "platform/object.h"

namespace game {

// The car's bullets, as a target sees them.
class Magazine {
public:
    // Spends one bullet; false (and nothing spent) when there is none left.
    virtual bool spendBullet() = 0;

protected:
    ~Magazine() = default;
};

// An actor the car's gun zone shoots at when it enters (the walking alien).
class Shootable {
public:
    // Takes a shot from `gun`; false when nothing happened (no bullet spent).
    virtual bool takeShot(Magazine& gun) = 0;

protected:
    ~Shootable() = default;
};

// Something the cutter's blade whirrs against: an alien's body or part, a crate's or a beam's loose piece.
class Cuttable {
public:
    // Whether the blade sings while it touches this (every alien answers yes, alive or dead).
    virtual bool bladeSings() const = 0;

protected:
    ~Cuttable() = default;
};

// A barrel's blast as a target feels it: a push of (target − centre) × power, applied at the centre.
struct Blast {
    cr::Vec2 centre;
    float power = 0;
    // Pushes `target`'s own rigid body away from the centre; nothing happens to an object without one.
    void push(cr::GameObject& target) const;
};

// Something a barrel's blast pushes: an alien's body or part, a crate's or a beam's loose piece. The blast
// calls it once for every collider of the object it finds in its reach.
class Blastable {
public:
    virtual void takeBlast(const Blast& blast) = 0;

protected:
    ~Blastable() = default;
};

// Something that sets a barrel off by striking it: the car, and the intact body of a crate, a beam or
// another barrel.
class BarrelStriker {
public:
    virtual bool setsOffBarrel() const = 0;

protected:
    ~BarrelStriker() = default;
};

// The questions as the tools ask them of an object they touch: its first component with the interface answers.
inline bool bladeSingsOn(const cr::GameObject& o) {
    const auto* target = o.getComponent<Cuttable>();
    return target && target->bladeSings();
}
inline bool isBarrelStriker(const cr::GameObject& o) {
    const auto* striker = o.getComponent<BarrelStriker>();
    return striker && striker->setsOffBarrel();
}

}  // namespace game
