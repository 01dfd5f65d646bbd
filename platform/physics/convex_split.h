#pragma once
// Splits a simple polygon (either winding) into convex pieces of at most maxVertices corners, counter-
// clockwise, for physics shapes that must be convex. Nearly repeated and collinear corners are dropped.
#include <optional>
#include <vector>

#include "platform/math.h"

namespace cr::physics {

using Outline = std::vector<Vec2>;

// Empty when the outline encloses no area or crosses itself.
std::vector<Outline> splitConvex(const Outline& polygon, int maxVertices = 8);

float signedArea(const Outline& polygon);  // positive when counter-clockwise

}  // namespace cr::physics
