/*
 * Turns the game services' JSON file into settings, logging what it cannot use and carrying on
 * with defaults. The overload that takes a path only reads the file; the one that takes a FileText
 * does the work, so it also serves text obtained in another way. The mode override is applied last
 * and therefore wins over the file.
 */
#include "platform/gameservices/game_services_settings.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/file_text.h"
#include "platform/log.h"

namespace cr::gameservices {
namespace {

using Json = nlohmann::json;

constexpr double kLongestDelay = 60;  // a sign-in that takes more than a minute is a typo, not a setting
const std::string kPrefix = "game services: ";

// Leaves offline untouched for an unknown word, so the value set earlier stays in force, and
// returns false so that the caller can log it.
bool readMode(const std::string& text, bool& offline) {
    if (text == "offline") offline = true;
    else if (text == "online") offline = false;
    else return false;
    return true;
}

void readAchievements(const Json& list, std::vector<AchievementInfo>& out, Log& log) {
    if (!list.is_array()) {
        log.write(kPrefix + "setting \"achievements\" must be a list; the game has no achievements");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& a = list[i];
        // Gives an empty string for an entry that is not an object, a missing key or a value of
        // another type. A malformed entry therefore ends at the id check below instead of
        // throwing.
        auto text = [&](const char* key) {
            return a.is_object() && a.contains(key) && a[key].is_string() ? a[key].get<std::string>() : std::string();
        };
        AchievementInfo info{text("id"), text("name"), text("description")};
        if (info.id.empty()) {
            log.write(kPrefix + "achievements[" + std::to_string(i) + "] has no \"id\" text; skipped");
            continue;
        }
        // The id stands in for a missing name, so a row still has a title to show.
        if (info.name.empty()) info.name = info.id;
        out.push_back(std::move(info));
    }
}

}  // namespace

GameServicesSettings loadGameServicesSettings(const std::filesystem::path& file, const char* modeOverride, Log& log) {
    return loadGameServicesSettings(readRegularFile(file), modeOverride, log);
}

GameServicesSettings loadGameServicesSettings(const FileText& read, const char* modeOverride, Log& log) {
    GameServicesSettings settings;
    const std::string name = std::string("assets/") + kGameServicesSettingsFile;
    Json j;
    // No problem here can also mean that nothing was read, which is why the branches below look at
    // read.text before problem.
    const auto problem = read.text ? parseJsonText(*read.text, j) : std::nullopt;
    if (!read.text && read.errorNumber == ENOENT) {
        log.write(kPrefix + name + " not found; using the default settings");
    } else if (!read.text) {
        log.write(kPrefix + name + " cannot be read (" + read.error + "); using the default settings");
    } else if (problem || !j.is_object()) {
        log.write(kPrefix + name + " is not a JSON object; using the default settings");
    } else {
        // Unknown keys are logged but do not stop the known ones from being used. "comment" is
        // accepted silently and its value is not read.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "comment" && it.key() != "signInDelaySeconds" && it.key() != "mode" &&
                it.key() != "achievements")
                log.write(kPrefix + "unknown setting \"" + it.key() + "\" in " + name + " ignored");
        if (auto it = j.find("signInDelaySeconds"); it != j.end()) {
            // is_number comes first because get<double> throws on other types. Both ends are
            // allowed: 60 is taken, while 60.5 is logged and leaves the field at its default.
            if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0 &&
                it->get<double>() <= kLongestDelay)
                settings.signInDelaySeconds = it->get<double>();
            else
                log.write(kPrefix + "setting \"signInDelaySeconds\" must be a number of seconds from 0 to 60; using 1");
        }
        if (auto it = j.find("mode"); it != j.end())
            if (!it->is_string() || !readMode(it->get<std::string>(), settings.offline))
                log.write(kPrefix + "setting \"mode\" must be \"online\" or \"offline\"; using online");
        if (auto it = j.find("achievements"); it != j.end()) readAchievements(*it, settings.achievements, log);
    }
    // A null or empty override counts as not given and is passed over without a log line. Being
    // outside the branches above, the override also works when the file is missing or broken.
    if (modeOverride && *modeOverride && !readMode(modeOverride, settings.offline))
        log.write(kPrefix + kGameServicesVariable + "=\"" + modeOverride + "\" is neither online nor offline; ignored");
    return settings;
}

}  // namespace cr::gameservices
