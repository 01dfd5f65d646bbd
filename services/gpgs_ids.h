#pragma once
// Identifiers of the game service account's achievements (the service's settings, mirrored in
// assets/data/game_services.json).
namespace game {

struct GPGSIds {
    static constexpr const char* achievement_first_login_to_the_game = "CgkI7Mrun_first_login";
};

}  // namespace game
