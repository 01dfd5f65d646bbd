#pragma once
namespace cr {
class Registry;
}

namespace game {
// The game-service components: GPGSAchievements.
void registerPlayServicesComponents(cr::Registry& registry);
}
