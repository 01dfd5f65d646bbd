/*
 * Declares the ads components' registration; a forward-declared Registry is enough for the
 * reference.
 */
#pragma once
namespace cr {
class Registry;
}

namespace game {
void registerServicesComponents(cr::Registry& registry);
}
