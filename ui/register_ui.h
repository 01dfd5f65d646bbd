/*
 * Declares the one call that registers the garage's component types.
 */
#pragma once
namespace cr {
class Registry;
}

namespace game {
void registerUiComponents(cr::Registry& registry);
}
