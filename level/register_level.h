/*
 * Declares the call that enters the level components in a registry.
 */
#pragma once
namespace cr {
class Registry;
}

namespace game {
void registerLevelComponents(cr::Registry& registry);
}
