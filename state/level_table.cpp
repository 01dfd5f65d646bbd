/*
 * Turns the campaign's JSON text into a table of cars and levels and answers lookups by level
 * number or scene. parseTable does the checking; parseLevelTable adds the fallback to the built-in
 * table, and levelTable reads the asset on first use and keeps the outcome in the run's shared
 * state. Cars are read before levels, because a level's car index is checked against the cars
 * kept. Bad level rows are dropped with a note, while a bad car row makes the whole text unusable.
 */
#include "state/level_table.h"

#include <cerrno>
#include <sstream>

#include "platform/file_text.h"
#include "platform/json.h"  // JSON as the platform reads it

#include "platform/asset_source.h"
#include "platform/game_context.h"
#include "state/save.h"
#include "state/shipped_level_table.h"

namespace game {
namespace {

using Json = nlohmann::json;

// The replace handler keeps dump from throwing on invalid UTF-8, and long values are cut to 40
// bytes so that a problem line stays short.
std::string shown(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// Each reader leaves `field` alone and returns a problem when the member is missing or of the wrong kind.
std::optional<std::string> readText(const Json& row, const char* key, std::string& field) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string() || it->get<std::string>().empty())
        return std::string("\"") + key + "\" must be a non-empty string" + (it == row.end() ? "" : ", got " + shown(*it));
    field = it->get<std::string>();
    return std::nullopt;
}

// The JSON type decides, not just the value: 12 passes, but 12.0 is a JSON float and is refused.
// Both ends of the range are allowed.
std::optional<std::string> readWhole(const Json& row, const char* key, int64_t low, int64_t high, int64_t& field) {
    const auto it = row.find(key);
    const bool whole = it != row.end() && it->is_number_integer();
    const int64_t n = whole ? it->get<int64_t>() : 0;
    if (!whole || n < low || n > high)
        return std::string("\"") + key + "\" must be a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + (it == row.end() ? "" : ", got " + shown(*it));
    field = n;
    return std::nullopt;
}

constexpr int64_t kMaxMoney = 1'000'000'000;

std::optional<LevelRow> readLevel(const Json& row, int carCount, std::string& problem) {
    if (!row.is_object()) {
        problem = "is not an object";
        return std::nullopt;
    }
    LevelRow level;
    int64_t car = 0, reward = 0, raise = 0, advert = 0, panel = 0;
    // All the readers run before the loop starts, and the first problem in this order is the one
    // reported. The int64 values are narrowed only after their range checks, so the integer casts
    // below fit.
    for (auto p : {readText(row, "scene", level.scene), readWhole(row, "car", 0, carCount - 1, car),
                   readWhole(row, "reward", 0, kMaxMoney, reward), readWhole(row, "raiseUpTo", 0, 1'000'000, raise),
                   readWhole(row, "advert", 0, kMaxMoney, advert), readWhole(row, "panel", 0, 1000, panel),
                   readText(row, "backdrop", level.backdrop)})
        if (p) {
            problem = *p;
            return std::nullopt;
        }
    level.car = static_cast<int>(car);
    level.reward = static_cast<float>(reward);
    level.raiseUpTo = static_cast<int32_t>(raise);
    level.advert = static_cast<int32_t>(advert);
    level.panel = static_cast<int>(panel);
    return level;
}

LevelTableParse unusable(std::string reason) {
    LevelTableParse result;
    result.usable = false;
    result.problems.push_back(std::move(reason));
    return result;
}

struct LoadedLevelTable {
    std::optional<LevelTable> table;
};

}  // namespace

const LevelRow* LevelTable::byNumber(int32_t level) const {
    // Checked before subtracting 1, so level 0 cannot become a huge index.
    if (level < 1 || level > static_cast<int32_t>(levels.size())) return nullptr;
    return &levels[static_cast<size_t>(level - 1)];
}

const LevelRow* LevelTable::byScene(std::string_view scene) const {
    for (const auto& row : levels)
        if (row.scene == scene) return &row;
    return nullptr;
}

std::optional<int32_t> LevelTable::numberOf(std::string_view scene) const {
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].scene == scene) return static_cast<int32_t>(i + 1);
    return std::nullopt;
}

std::optional<int> LevelTable::CarIndexForLevel(int32_t level) const {
    if (const LevelRow* row = byNumber(level)) return row->car;
    return std::nullopt;
}

const LevelRow* LevelTable::playedFor(int32_t level) const {
    // An empty table counts as complete for level 1, so without this test back() would be called
    // on an empty vector. With 9 levels, level 10 and above play row 9.
    if (levels.empty() || level < 1) return nullptr;
    return campaignComplete(level) ? &levels.back() : byNumber(level);
}

int LevelTable::panelFor(int32_t level) const {
    // Levels past the last row are handled first, so a null row below can only mean a level under
    // 1.
    if (campaignComplete(level)) return completePanel;
    const LevelRow* row = byNumber(level);
    return row ? row->panel : 0;
}

namespace {

LevelTableParse parseTable(std::string_view text) {
    const Json j = Json::parse(text, nullptr, false);
    // A failed parse is a discarded value here, not an exception.
    if (j.is_discarded()) return unusable("the level table is not valid JSON");
    if (!j.is_object()) return unusable("the level table is not a JSON object");

    LevelTableParse result;
    const auto cars = j.find("cars");
    if (cars == j.end() || !cars->is_array() || cars->empty()) return unusable("the level table lists no cars");
    for (size_t i = 0; i < cars->size(); ++i) {
        const Json& row = (*cars)[i];
        CarRow car;
        std::optional<std::string> problem = row.is_object() ? readText(row, "name", car.name) : "is not an object";
        if (!problem) problem = readText(row, "template", car.templateName);
        if (!problem && row.contains("priceFactor")) {
            int64_t factor = 0;
            problem = readWhole(row, "priceFactor", 1, 1000, factor);
            // After a failed read this is 0, but the return below then discards the car.
            car.priceFactor = static_cast<int32_t>(factor);
        }
        // Cars are numbered by position, so a bad car row cannot be skipped without renumbering the rest.
        if (problem) return unusable("car row " + std::to_string(i) + " " + *problem);
        // The number of cars kept bounds a level's car index, so readLevel refuses the levels of a
        // car left out here: with 3 cars kept, car 3 is out of range.
        if (static_cast<int>(i) >= kCarCount) {
            result.problems.push_back("car row " + std::to_string(i) + " (\"" + car.name +
                                      "\") has no members in the progress record; skipped with its levels");
            continue;
        }
        result.table.cars.push_back(std::move(car));
    }

    const auto levels = j.find("levels");
    if (levels == j.end() || !levels->is_array()) return unusable("the level table has no list of levels");
    for (size_t i = 0; i < levels->size(); ++i) {
        std::string problem;
        if (auto level = readLevel((*levels)[i], static_cast<int>(result.table.cars.size()), problem)) {
            // byScene returns the first match, so a second row with the same scene could not be
            // found by it; the first row wins.
            if (result.table.byScene(level->scene)) {
                result.problems.push_back("level row " + std::to_string(i) + " repeats the scene \"" + level->scene +
                                          "\"; skipped");
                continue;
            }
            // A level's number is its place among the kept rows, so the row after a skipped one
            // takes over its number.
            result.table.levels.push_back(std::move(*level));
        } else {
            result.problems.push_back("level row " + std::to_string(i) + " skipped: " + problem);
        }
    }
    if (result.table.levels.empty()) return unusable("the level table has no usable level");

    // The fallback is set first and readWhole leaves it alone on failure: a last panel of 4 gives
    // 5 for a missing or bad completePanel.
    int64_t panel = static_cast<int64_t>(result.table.levels.back().panel) + 1;
    if (j.contains("completePanel")) {
        if (auto p = readWhole(j, "completePanel", 0, 1000, panel))
            result.problems.push_back(*p + "; the panel after the last level's is used");
    } else {
        result.problems.push_back("\"completePanel\" is missing; the panel after the last level's is used");
    }
    result.table.completePanel = static_cast<int>(panel);
    return result;
}

// The table's text as it was when the game was built, so that a missing or broken file still plays the
// shipped campaign. Should that text itself be unusable (the tests rule it out), one level on the first car.
LevelTable makeBuiltIn() {
    // Calls parseTable, not parseLevelTable: the latter falls back to builtInLevelTable, whose
    // static is still being initialized while this runs.
    LevelTableParse shipped = parseTable(kShippedLevelTableText);
    if (shipped.usable) return std::move(shipped.table);
    LevelTable table;
    table.cars = {{"retro", "cars/retro", std::nullopt}};
    table.levels = {{"level_1_1", 0, 200, 1, 200, 0, "backdrop"}};
    table.completePanel = 1;
    return table;
}

}  // namespace

const LevelTable& builtInLevelTable() {
    static const LevelTable table = makeBuiltIn();
    return table;
}

LevelTableParse parseLevelTable(std::string_view text) {
    LevelTableParse result = parseTable(text);
    if (!result.usable) {
        result.table = builtInLevelTable();
        // unusable puts one problem in the list, so back() exists; usable stays false although the
        // table is now filled.
        result.problems.back() += "; using the built-in table";
    }
    return result;
}

const LevelTable& levelTable(cr::GameContext& runtime) {
    auto& loaded = runtime.shared<LoadedLevelTable>();
    // Failures are stored too, so a missing file is read and logged once per run, and later
    // callers get the same table object.
    if (loaded.table) return *loaded.table;
    const std::string name = std::string("assets/") + kLevelTableFile;
    const cr::FileText read = runtime.assets().read(kLevelTableFile);
    if (!read.text) {
        runtime.log().write("levels: " + name +
                            (read.errorNumber == ENOENT ? std::string(" not found") : " cannot be read (" + read.error + ")") +
                            "; using the built-in table");
        loaded.table = builtInLevelTable();
        return *loaded.table;
    }
    LevelTableParse parsed = parseLevelTable(*read.text);
    for (const auto& problem : parsed.problems) runtime.log().write("levels: " + name + ": " + problem);
    loaded.table = std::move(parsed.table);
    return *loaded.table;
}

}  // namespace game
