/*
 * Keeps the per-level records and turns them to and from one JSON text in the preferences store.
 * Loading checks each entry by itself, so one bad record costs only its own scene. Adding an
 * attempt changes only the map in memory; it reaches the preferences when store is called.
 */
#include "state/level_records.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/file_text.h"
#include "platform/json.h"  // JSON as the platform reads it

#include "platform/log.h"
#include "platform/prefs.h"

namespace game {
namespace {

bool readEntry(const nlohmann::json& j, LevelRecord& out) {
    if (!j.is_object()) return false;
    auto number = [&](const char* key, double low, double high, double& value) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_number()) return false;
        value = it->get<double>();
        return std::isfinite(value) && value >= low && value <= high;
    };
    double progress, attempts, finishes, seconds;
    constexpr double kMaxCount = std::numeric_limits<int32_t>::max();
    // Counts up to the int32 maximum are exact in a double, so the casts below cannot overflow; a
    // fraction is cut, 2.7 attempts becoming 2.
    if (!number("bestProgress", 0, 1, progress) || !number("attempts", 0, kMaxCount, attempts) ||
        !number("finishes", 0, kMaxCount, finishes))
        return false;
    out.bestProgress = static_cast<float>(progress);
    out.attempts = static_cast<int32_t>(attempts);
    // Finishes may not exceed attempts: 5 finishes of 3 attempts are read as 3.
    out.finishes = static_cast<int32_t>(std::min(finishes, attempts));
    // store writes null for a level without a finish, so null is not an error.
    if (j.contains("bestSeconds") && !j["bestSeconds"].is_null()) {
        if (!number("bestSeconds", 0, 1e7, seconds)) return false;
        out.bestSeconds = static_cast<float>(seconds);
    }
    return true;
}

}  // namespace

LevelRecords LevelRecords::load(cr::PrefsStore& prefs, cr::Log& log) {
    LevelRecords records;
    if (!prefs.has(kKey)) return records;
    const std::string text = prefs.get(kKey);
    // With exceptions off, broken text gives a discarded value, which fails the object test below.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    bool problems = false;
    if (!j.is_object()) {
        log.write("records: the stored level records cannot be read; they start afresh");
        problems = true;
    } else {
        for (const auto& [scene, entry] : j.items()) {
            LevelRecord r;
            if (readEntry(entry, r))
                records.levels[scene] = r;
            else {
                log.write("records: the record of \"" + scene + "\" cannot be read; it starts afresh");
                problems = true;
            }
        }
    }
    // The next store overwrites kKey, so the whole original text is copied first, even if just one
    // entry was bad.
    if (problems) prefs.set(kUnreadableKey, text);  // kept for whoever wants it back
    return records;
}

void LevelRecords::store(cr::PrefsStore& prefs) const {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [scene, r] : levels)
        j[scene] = {{"bestProgress", r.bestProgress},
                    {"bestSeconds", r.bestSeconds ? nlohmann::json(*r.bestSeconds) : nlohmann::json()},
                    {"attempts", r.attempts},
                    {"finishes", r.finishes}};
    prefs.set(kKey, j.dump());
}

const LevelRecord* LevelRecords::find(const std::string& scene) const {
    const auto it = levels.find(scene);
    return it == levels.end() ? nullptr : &it->second;
}

RecordNews LevelRecords::add(const std::string& scene, float progress, bool finished, float seconds) {
    LevelRecord& r = levels[scene];
    // clamp would let NaN through, so a non-finite progress counts as 0.
    progress = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    // Taken before the count rises; a first attempt sets the bests but reports no news.
    const bool earlier = r.attempts > 0;
    RecordNews news;
    if (progress > r.bestProgress) {
        news.distance = earlier;
        r.bestProgress = progress;
    }
    if (finished && std::isfinite(seconds) && seconds >= 0 && (!r.bestSeconds || seconds < *r.bestSeconds)) {
        news.time = earlier;
        r.bestSeconds = seconds;
    }
    if (r.attempts < std::numeric_limits<int32_t>::max()) ++r.attempts;
    // Runs after the attempt is counted, so a first finish passes as 0 < 1, and at the attempt cap
    // finishes still cannot pass attempts.
    if (finished && r.finishes < r.attempts) ++r.finishes;
    return news;
}

}  // namespace game
