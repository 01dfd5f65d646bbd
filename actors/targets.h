#pragma once
// The questions the car's tools ask of what they touch, so that the gun, the cutter's sound and a barrel's
// blast neither keep tag lists of their own nor read another component's fields. The scenes mark targets
// with tags (level/names.h); this file alone says which tags mean what.
#include "level/names.h"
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

// The cutter's blade sings while it touches this: an alien's body or part, a crate's or a beam's piece.
inline bool isCuttable(const cr::GameObject& o) { return o.compareTag(tags::kAlien) || o.compareTag(tags::kPiece); }

// A barrel's blast pushes this: an alien's body or part, a crate's or a beam's piece.
inline bool isBlastable(const cr::GameObject& o) { return o.compareTag(tags::kAlien) || o.compareTag(tags::kPiece); }

// Striking a barrel, this sets it off: the car, or another crate's, beam's or barrel's intact body.
inline bool setsOffBarrel(const cr::GameObject& o) { return o.compareTag(tags::kBreakable) || o.compareTag(tags::kCar); }

}  // namespace game
