#pragma once
// Settings of the advertising client, read from assets/data/ads.json. Anything missing or malformed is
// logged and replaced by its default, so the game always runs with a usable set.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ads/ad_types.h"

namespace cr {
struct FileText;
class Log;
}

namespace cr::ads {

enum class AdsMode {
    Normal,     // loads succeed after the delay; shows open the house advert
    FailLoads,  // every load fails after the delay with a message
    FailShows,  // loads succeed; every show fails (a rewarded ad reports it, an interstitial shows nothing)
    Off,        // the player wants no adverts: every load fails at once with a message
};

std::optional<AdsMode> parseAdsMode(const std::string& text);
const char* adsModeName(AdsMode mode);

struct AdsSettings {
    std::string interstitialUnitId = "house-interstitial-001";
    std::string rewardedUnitId = "house-rewarded-001";
    std::string testUnitId = "house-test-000";  // serves both formats, as an advertising service's test unit does
    double loadDelaySeconds = 1.5;              // unscaled time: adverts do not slow down with the game
    double rewardAfterSeconds = 5;              // a rewarded advert open this long counts as watched
    Reward reward{"coins", 1};                  // what a watched rewarded advert reports
    AdsMode mode = AdsMode::Normal;
};

// Environment variable that overrides the mode of the settings file ("normal", "fail-loads",
// "fail-shows", "off"), for test runs and players who want no adverts.
constexpr const char* kAdsModeVariable = "CRATERRUN_ADS_MODE";
constexpr const char* kAdsSettingsFile = "data/ads.json";  // under assets/

// Reads the settings file; `modeOverride` (the environment variable's value, or null) wins over the
// file's mode. Every problem gets one log line starting "ads: ".
AdsSettings loadAdsSettings(const std::filesystem::path& file, const char* modeOverride, Log& log);
// The same from the file's contents as read (the game reads it through its asset source).
AdsSettings loadAdsSettings(const FileText& read, const char* modeOverride, Log& log);

}  // namespace cr::ads
