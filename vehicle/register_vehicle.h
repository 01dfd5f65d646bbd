/*
 * Declares the call that registers the vehicle components with a registry.
 */
#pragma once
namespace cr {
class Registry;
}

namespace game {
void registerVehicleComponents(cr::Registry& registry);
}
