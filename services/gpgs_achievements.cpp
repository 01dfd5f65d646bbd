#include "services/gpgs_achievements.h"

#include "platform/gameservices/game_services_client.h"
#include "services/gpgs_ids.h"

namespace game {

void GPGSAchievements::OpenAchievementsPanel() { cr::gameservices::gameServicesClient(runtime()).showAchievementsUI(); }

void GPGSAchievements::UnlockRegular() {
    cr::gameservices::gameServicesClient(runtime()).reportProgress(GPGSIds::achievement_first_login_to_the_game, 100.0);
}

}  // namespace game
