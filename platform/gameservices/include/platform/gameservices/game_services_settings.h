#pragma once
// Settings of the game-service client, read from assets/data/game_services.json. Anything missing or
// malformed is logged ("game services: ...") and replaced by its default.
#include <filesystem>
#include <string>
#include <vector>

namespace cr {
struct FileText;
class Log;
}

namespace cr::gameservices {

struct AchievementInfo {
    std::string id;
    std::string name;
    std::string description;
};

struct GameServicesSettings {
    double signInDelaySeconds = 1.0;  // unscaled time from the sign-in request to its answer
    bool offline = false;             // true: every sign-in fails (no service reachable)
    std::vector<AchievementInfo> achievements;
};

constexpr const char* kGameServicesSettingsFile = "data/game_services.json";  // under assets/
// "offline" makes sign-in fail, "online" makes it succeed, whatever the file says.
constexpr const char* kGameServicesVariable = "CRATERRUN_GAME_SERVICES";

GameServicesSettings loadGameServicesSettings(const std::filesystem::path& file, const char* modeOverride, Log& log);
// The same from the file's contents as read (the game reads it through its asset source).
GameServicesSettings loadGameServicesSettings(const FileText& read, const char* modeOverride, Log& log);

}  // namespace cr::gameservices
