// A game file that reaches past the game interface: the boundary check must name each of these lines.
#include "vehicle/reaches_in.h"

#include <box2d/box2d.h>
#include <SDL.h>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/component.h"
#include "platform/physics/internal/world_impl.h"
#include "platform/runtime.h"
