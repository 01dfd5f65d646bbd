#pragma once
// The campaign table: the cars and the levels in play order, read from assets/data/levels.json (the level
// generator reads the same file). Level number n (1-based) is row n. Everything that maps a level number or
// a level scene to a car, a reward, an advert amount or a carousel panel asks this table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cr {
class GameContext;
}

namespace game {

struct CarRow {
    std::string name;      // "retro", "pickup", "rover"
    std::string templateName;  // scene template of the car, "cars/retro"
    std::optional<int32_t> priceFactor;  // garage prices × this; none: the garage's own rule (1, 7, 13, …)
};

struct LevelRow {
    std::string scene;     // "level_1_1"
    int car = 0;           // car index driven on this level
    float reward = 0;      // base reward: a full bar pays this
    int32_t raiseUpTo = 0; // finishing raises the level number when it is at most this
    int32_t advert = 0;    // what the garage's rewarded advert pays at this level number
    int panel = 0;         // the garage carousel's panel for this level number
    std::string backdrop;  // the world's backdrop template
};

class LevelTable {
public:
    std::vector<CarRow> cars;
    std::vector<LevelRow> levels;
    int completePanel = 0;  // the carousel's panel once every level is finished

    // The row of level number `level`; none outside 1..levels.size().
    const LevelRow* byNumber(int32_t level) const;
    // The row of a level scene, and its level number; none for other scenes.
    const LevelRow* byScene(std::string_view scene) const;
    std::optional<int32_t> numberOf(std::string_view scene) const;

    // Car index of a level number; none outside the table (0 or less, or past the last level).
    std::optional<int> CarIndexForLevel(int32_t level) const;
    // The level the garage's Play starts: the level number's own row, or the last row once the campaign is
    // complete; none below 1.
    const LevelRow* playedFor(int32_t level) const;
    bool campaignComplete(int32_t level) const { return level > static_cast<int32_t>(levels.size()); }
    // Carousel panel for a level number: its row's panel, completePanel past the last row, 0 below 1.
    int panelFor(int32_t level) const;
};

struct LevelTableParse {
    LevelTable table;                   // the built-in table when the text was unusable
    bool usable = true;                 // false: the built-in table was used
    std::vector<std::string> problems;  // one line each
};

// The shipped table as it was when the game was built, for a missing or unusable file.
const LevelTable& builtInLevelTable();
// Rows with a wrong member are skipped (each named in problems); a text that is not a table with at least
// one car and one good level gives the built-in table. Never throws.
LevelTableParse parseLevelTable(std::string_view text);

inline constexpr const char* kLevelTableFile = "data/levels.json";  // under assets/
// The table of this run, read once from the assets on first use (problems written to the log).
const LevelTable& levelTable(cr::GameContext& runtime);

}  // namespace game
