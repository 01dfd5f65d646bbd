/*
 * Builds the advert settings from defaults, a JSON file and an optional mode override, in that
 * order. Each reader overwrites its setting only when the value is valid; otherwise it logs the
 * problem and leaves the earlier value, so one bad entry does not spoil the others. A missing or
 * unreadable file is logged too and leaves the defaults in place. The caller therefore gets usable
 * settings in each of these cases.
 */
#include "platform/ads/ads_settings.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/file_text.h"
#include "platform/log.h"

namespace cr::ads {
namespace {

using Json = nlohmann::json;

constexpr double kLongestDelay = 600;  // a delay beyond ten minutes is a typo, not a setting

// out holds the default on entry and keeps it when the key is absent, which is not logged, or when
// the value is not a string or is empty.
void readId(const Json& j, const char* key, std::string& out, Log& log) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_string() || it->get<std::string>().empty()) {
        log.write(std::string("ads: setting \"") + key + "\" must be a non-empty string; using \"" + out + "\"");
        return;
    }
    out = it->get<std::string>();
}

// Prints the short form for log lines: 0.5 appears as 0.5, where std::to_string would give
// 0.500000.
std::string decimal(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

void readSeconds(const Json& j, const char* key, double& out, Log& log) {
    auto it = j.find(key);
    if (it == j.end()) return;
    // is_number() must come first: get<double>() throws on a JSON string or object, and the short
    // circuit keeps it from being reached. Both 0 and 600 are accepted.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
        it->get<double>() > kLongestDelay) {
        log.write(std::string("ads: setting \"") + key + "\" must be a number of seconds from 0 to 600; using " +
                  decimal(out));
        return;
    }
    out = it->get<double>();
}

void readReward(const Json& j, Reward& out, Log& log) {
    auto it = j.find("reward");
    if (it == j.end()) return;
    // The reward is taken whole or not at all: a valid type with a missing amount leaves both
    // defaults. The order of the tests keeps the later ones from touching a value of the wrong
    // kind.
    const bool ok = it->is_object() && it->contains("type") && (*it)["type"].is_string() && it->contains("amount") &&
                    (*it)["amount"].is_number() && std::isfinite((*it)["amount"].get<double>());
    if (!ok) {
        log.write("ads: setting \"reward\" must be {\"type\": text, \"amount\": number}; using the default reward");
        return;
    }
    out = {(*it)["type"].get<std::string>(), (*it)["amount"].get<double>()};
}

// An unknown text leaves out unchanged, and the log line names the mode that stays in force.
void readMode(const std::string& text, const std::string& from, AdsMode& out, Log& log) {
    if (auto mode = parseAdsMode(text)) {
        out = *mode;
        return;
    }
    log.write("ads: unknown mode \"" + text + "\" in " + from +
              " (expected normal, fail-loads, fail-shows or off); using " + adsModeName(out));
}

}  // namespace

// The match is exact and case-sensitive, so "Off" is unknown. adsModeName must give the same words
// back, since they appear in the log as the accepted names.
std::optional<AdsMode> parseAdsMode(const std::string& text) {
    if (text == "normal") return AdsMode::Normal;
    if (text == "fail-loads") return AdsMode::FailLoads;
    if (text == "fail-shows") return AdsMode::FailShows;
    if (text == "off") return AdsMode::Off;
    return std::nullopt;
}

const char* adsModeName(AdsMode mode) {
    switch (mode) {
        case AdsMode::Normal: return "normal";
        case AdsMode::FailLoads: return "fail-loads";
        case AdsMode::FailShows: return "fail-shows";
        case AdsMode::Off: return "off";
    }
    return "normal";
}

AdsSettings loadAdsSettings(const std::filesystem::path& file, const char* modeOverride, Log& log) {
    return loadAdsSettings(readRegularFile(file), modeOverride, log);
}

AdsSettings loadAdsSettings(const FileText& read, const char* modeOverride, Log& log) {
    AdsSettings settings;
    const std::string name = std::string("assets/") + kAdsSettingsFile;
    // A file that does not exist gets its own message, apart from one that exists but cannot be
    // read, where the system's error text is added.
    if (!read.text && read.errorNumber == ENOENT) {
        log.write("ads: " + name + " not found; using the default advert settings");
    } else if (!read.text) {
        log.write("ads: " + name + " cannot be read (" + read.error + "); using the default advert settings");
    } else {
        Json j;
        // parseJsonText yields a true value on failure, so either a parse error or a top-level
        // array or number ends here.
        if (parseJsonText(*read.text, j) || !j.is_object()) {
            log.write("ads: " + name + " is not a JSON object; using the default advert settings");
        } else {
            // A new setting must be listed here as well as read below, or it would be logged as
            // ignored while taking effect.
            static constexpr const char* kKnown[] = {"interstitialUnitId", "rewardedUnitId", "testUnitId",
                                                     "loadDelaySeconds",   "rewardAfterSeconds", "reward",
                                                     "mode",               "comment"};
            for (auto it = j.begin(); it != j.end(); ++it) {
                bool known = false;
                for (const char* k : kKnown) known = known || it.key() == k;
                if (!known) log.write("ads: unknown setting \"" + it.key() + "\" in " + name + " ignored");
            }
            readId(j, "interstitialUnitId", settings.interstitialUnitId, log);
            readId(j, "rewardedUnitId", settings.rewardedUnitId, log);
            readId(j, "testUnitId", settings.testUnitId, log);
            readSeconds(j, "loadDelaySeconds", settings.loadDelaySeconds, log);
            readSeconds(j, "rewardAfterSeconds", settings.rewardAfterSeconds, log);
            readReward(j, settings.reward, log);
            if (auto it = j.find("mode"); it != j.end()) {
                if (it->is_string())
                    readMode(it->get<std::string>(), name, settings.mode, log);
                else
                    log.write("ads: setting \"mode\" must be a string; using normal");
            }
        }
    }
    // Runs after the file so that the override wins. If its text is unknown, the file's mode
    // stays: "off" in the file with "fast" here remains off. An empty override counts as none.
    if (modeOverride && *modeOverride) readMode(modeOverride, kAdsModeVariable, settings.mode, log);
    return settings;
}

}  // namespace cr::ads
