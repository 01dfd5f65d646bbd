#pragma once
// The player's records per level: the furthest share of the track reached, the quickest finish, and how
// many attempts reached their end and how many of them finished. Kept in the preferences store under a key
// of their own ("Records"), beside the progress record and never inside it, so the record keeps its form.
// Replays add nothing.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace cr {
class PrefsStore;
class Log;
}  // namespace cr

namespace game {

struct LevelRecord {
    float bestProgress = 0;             // 0..1 of the way from the start to the finish
    std::optional<float> bestSeconds;   // game seconds from the start to the finish; none until a finish
    int32_t attempts = 0;
    int32_t finishes = 0;
};

struct RecordNews {
    bool distance = false;  // further than any earlier attempt
    bool time = false;      // a quicker finish than any earlier one (or the first finish)
};

class LevelRecords {
public:
    static constexpr const char* kKey = "Records";
    static constexpr const char* kUnreadableKey = "Records.unreadable";

    std::map<std::string, LevelRecord> levels;

    // Unreadable entries are logged and left out; an unreadable text is kept under kUnreadableKey first.
    static LevelRecords load(cr::PrefsStore& prefs, cr::Log& log);
    void store(cr::PrefsStore& prefs) const;
    const LevelRecord* find(const std::string& scene) const;
    // One attempt that reached its end. News only from the second attempt on: a first try beats nothing.
    RecordNews add(const std::string& scene, float progress, bool finished, float seconds);
};

}  // namespace game
