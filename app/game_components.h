#pragma once
// Every component type of the game, by the names scene files use.
namespace cr {
class Registry;
}

void registerGameComponents(cr::Registry& registry);
