/*
 * Declares the state components' registration; the reference needs only a forward-declared
 * Registry.
 */
#pragma once
namespace cr {
class Registry;
}

namespace game {
void registerStateComponents(cr::Registry& registry);
}
