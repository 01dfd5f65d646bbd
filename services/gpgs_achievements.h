#pragma once
// GPGSAchievements: the main menu's two achievement buttons.
#include "platform/component.h"

namespace cr {
class Registry;
}

namespace game {

class GPGSAchievements : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    // Shows the game service's achievements screen.
    void OpenAchievementsPanel();
    // Reports the first-login achievement complete; the outcome is not observed.
    void UnlockRegular();
};

}  // namespace game
