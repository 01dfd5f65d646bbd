#include "services/gpgs_achievements.h"

#include "platform/gameservices/game_services_client.h"
#include "platform/object.h"
#include "services/gpgs_ids.h"
#include "ui/main_ui.h"
#include "ui/ui_sounds.h"
#include "platform/registry.h"

namespace game {

namespace {
// The main menu's status line, when the buttons sit next to it on the camera.
void say(cr::GameObject& on, const char* key) {
    if (auto* menu = on.getComponent<MainUI>()) menu->showStatus(key);
}
}  // namespace

void GPGSAchievements::OpenAchievementsPanel() {
    auto& client = cr::gameservices::gameServicesClient(runtime());
    if (!client.isAuthenticated()) say(object(), "menu.status.offline");
    client.showAchievementsUI();
}

// The report has no completion handler; what the player is told follows the sign-in state it needs.
void GPGSAchievements::UnlockRegular() {
    auto& client = cr::gameservices::gameServicesClient(runtime());
    say(object(), client.isAuthenticated() ? "menu.status.unlocked" : "menu.status.offline");
    if (client.isAuthenticated()) UiSounds::play(&object(), &UiSounds::Unlock);
    client.reportProgress(GPGSIds::achievement_first_login_to_the_game, 100.0);
}

void GPGSAchievements::describe(cr::Registry& registry) {
    registry.add<GPGSAchievements>("GPGSAchievements")
        .op("OpenAchievementsPanel", &GPGSAchievements::OpenAchievementsPanel)
        .op("UnlockRegular", &GPGSAchievements::UnlockRegular);
}

}  // namespace game
