#pragma once
// GPGSAchievements: the main menu's two achievement buttons.
#include "platform/component.h"

namespace game {

class GPGSAchievements : public cr::Component {
public:
    // Shows the game service's achievements screen.
    void OpenAchievementsPanel();
    // Reports the first-login achievement complete; the outcome is not observed.
    void UnlockRegular();
};

}  // namespace game
