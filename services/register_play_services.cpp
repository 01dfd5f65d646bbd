/*
 * Adds the achievements component to the registry under its string name and binds two of its
 * methods as named ops.
 */
#include "services/register_play_services.h"

#include "platform/registry.h"
#include "services/gpgs_achievements.h"

namespace game {

void registerPlayServicesComponents(cr::Registry& registry) {
    registry.add<GPGSAchievements>("GPGSAchievements")
        .op("OpenAchievementsPanel", &GPGSAchievements::OpenAchievementsPanel)
        .op("UnlockRegular", &GPGSAchievements::UnlockRegular);
}

}  // namespace game
