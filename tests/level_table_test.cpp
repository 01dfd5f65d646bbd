// The campaign table: the shipped file, its lookups, and what a malformed file falls back to.
#include "state/level_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "level/level_ui.h"
#include "support/test_runtime.h"

namespace game {
namespace {

using namespace crtest;

// Tests the campaign table at three depths: parseLevelTable on plain text, the lookups on a
// finished table, and levelTable, which loads the file for a runtime. A parse returns a table, a
// list of problems and a usable flag. Text that is rejected as a whole still comes with the nine
// built-in levels, while a bad level row is dropped by itself and the rest is kept. shippedText
// reads the real file from the asset directory. One test compares that file with the built-in
// table member by member, so the two must be changed together.
std::string shippedText() {
    std::ifstream in(std::filesystem::path(CRATERRUN_ASSET_DIR) / kLevelTableFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Looks for a piece of text within any line, so the tests can name the telling part of a message
// and not its full wording.
bool mentions(const std::vector<std::string>& lines, const std::string& word) {
    for (const auto& line : lines)
        if (line.find(word) != std::string::npos) return true;
    return false;
}

TEST(LevelTable, ShippedFileReadsCleanlyWithNineLevelsInWorldOrder) {
    const LevelTableParse parsed = parseLevelTable(shippedText());
    // Stops here if the file is rejected: the table would then be the fallback, and the checks
    // below could pass without saying anything about the file.
    ASSERT_TRUE(parsed.usable);
    // The message is built only when the check fails, that is when the list has an entry, so
    // front() is never called on an empty list.
    EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
    const LevelTable& table = parsed.table;
    ASSERT_EQ(table.levels.size(), 9u);
    ASSERT_EQ(table.cars.size(), 3u);
    const char* scenes[] = {"level_1_1", "level_1_2", "level_1_3", "level_2_1", "level_2_2",
                            "level_2_3", "level_3_1", "level_3_2", "level_3_3"};
    // Whole-number division groups the rows by three: row 5 gives car 1 and panel 1, and its bound
    // is 6. Bounds count from 1, cars and panels from 0.
    for (int i = 0; i < 9; ++i) {
        const LevelRow& row = table.levels[static_cast<size_t>(i)];
        EXPECT_EQ(row.scene, scenes[i]);
        EXPECT_EQ(row.car, i / 3) << row.scene;  // each world drives its own car
        EXPECT_EQ(row.raiseUpTo, i + 1) << row.scene;
        EXPECT_GT(row.reward, 0) << row.scene;
        EXPECT_EQ(row.panel, i / 3) << row.scene;
    }
    // The first two worlds keep their base rewards, and the advert pays a level's own base reward.
    const float rewards[] = {200, 350, 500, 1400, 2450, 3500};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table.levels[static_cast<size_t>(i)].reward, rewards[i]);
        EXPECT_EQ(table.levels[static_cast<size_t>(i)].advert, static_cast<int32_t>(rewards[i]));
    }
    EXPECT_EQ(table.cars[2].templateName, "cars/rover");
    // The panel for the finished campaign comes right after those of the three worlds, 0 to 2.
    EXPECT_EQ(table.completePanel, 3);
}

// Lookups through the real loader on the shipped table.
TEST(LevelTable, LevelNumbersMapToCarsScenesPanelsAndTheCompleteCampaign) {
    TempDir dir;
    auto runtime = makeRuntime(testConfig(dir.path()));
    const LevelTable& table = levelTable(*runtime);
    EXPECT_FALSE(mentions(runtime->log().lines(), "levels:"));

    struct Case {
        int32_t level;
        std::optional<int> car;
        const char* played;  // the scene Play starts; "" none
        int panel;
    };
    // Level 10 is one past the last row: it has no car any more, but Play still starts the last
    // scene and the map shows the complete panel. INT32_MAX behaves the same. Zero and negative
    // levels have no car and no scene and fall back to panel 0.
    for (const Case& c : {Case{1, 0, "level_1_1", 0}, Case{3, 0, "level_1_3", 0}, Case{4, 1, "level_2_1", 1},
                          Case{6, 1, "level_2_3", 1}, Case{7, 2, "level_3_1", 2}, Case{9, 2, "level_3_3", 2},
                          Case{10, {}, "level_3_3", 3}, Case{INT32_MAX, {}, "level_3_3", 3},
                          Case{0, {}, "", 0}, Case{-1, {}, "", 0}, Case{INT32_MIN, {}, "", 0}}) {
        EXPECT_EQ(table.CarIndexForLevel(c.level), c.car) << c.level;
        // A null row means there is nothing to play; it is compared as an empty name.
        const LevelRow* played = table.playedFor(c.level);
        EXPECT_EQ(played ? played->scene : std::string(), c.played) << c.level;
        EXPECT_EQ(table.panelFor(c.level), c.panel) << c.level;
    }
    // Level numbers count from 1, so the second level of the second world is number 5.
    EXPECT_EQ(table.numberOf("level_2_2"), 5);
    EXPECT_EQ(table.numberOf("Garage"), std::nullopt);
    EXPECT_EQ(table.byScene("level_3_2")->car, 2);

    // Settlement on the same rows: a row raises only up to its bound, other scenes pay and raise nothing.
    EXPECT_EQ(raisedLevel(table, "level_3_3", 9), 10);
    EXPECT_EQ(raisedLevel(table, "level_3_3", 10), 10);
    EXPECT_EQ(raisedLevel(table, "level_1_1", 4), 4);
    EXPECT_EQ(raisedLevel(table, "level_2_3", 6), 7);
    EXPECT_EQ(raisedLevel(table, "Garage", 1), 1);
    EXPECT_EQ(baseRewardFor(table, "level_2_2"), 2450);
    EXPECT_EQ(baseRewardFor(table, "Garage"), 0);
    // Compares addresses, not contents: a later call must return the very same table, so
    // references to it stay good during the run.
    EXPECT_EQ(&levelTable(*runtime), &table) << "read once per run";
}

TEST(LevelTable, MalformedFilesFallBackWithALineSayingWhy) {
    // A valid car and, below, a valid level row. The cases are built around them, so that what
    // goes wrong comes from the part a case changes.
    const std::string car = R"({"name": "retro", "template": "cars/retro"})";
    const std::string good =
        R"({"scene": "a", "car": 0, "reward": 10, "raiseUpTo": 1, "advert": 5, "panel": 0, "backdrop": "b"})";
    // One broken text and its outcome. For unusable text, levels is the 9 rows of the built-in
    // table, not a count of rows read.
    struct Case {
        const char* what;
        std::string text;
        bool usable;
        size_t levels;      // rows kept
        const char* logged; // part of a problem line
    };
    // A fault in the car list, or no usable level at all, rejects the whole file. A fault in one
    // row costs that row alone, leaving 1. With a single car, index 1 points nowhere and the row
    // goes. In the last case index 3 does exist in the list, but the progress record cannot hold a
    // fourth car, so its row goes too. A missing completePanel is reported and the table is still
    // used.
    const std::vector<Case> cases{
        {"not JSON", "{\"cars\": [", false, 9, "not valid JSON"},
        {"a list", "[1, 2]", false, 9, "not a JSON object"},
        {"no cars", R"({"levels": [)" + good + "]}", false, 9, "no cars"},
        {"a car without a template", R"({"cars": [{"name": "x"}], "levels": [)" + good + "]}", false, 9,
         "\"template\""},
        {"no levels", R"({"cars": [)" + car + "]}", false, 9, "no list of levels"},
        {"only bad levels", R"({"cars": [)" + car + R"(], "levels": [{"scene": "a"}]})", false, 9, "no usable level"},
        {"a row with a car that does not exist", R"({"cars": [)" + car + R"(], "levels": [)" + good +
             R"(, {"scene": "c", "car": 1, "reward": 1, "raiseUpTo": 2, "advert": 1, "panel": 0, "backdrop": "b"}],
             "completePanel": 1})", true, 1, "\"car\""},
        {"a negative reward", R"({"cars": [)" + car + R"(], "levels": [)" + good +
             R"(, {"scene": "c", "car": 0, "reward": -5, "raiseUpTo": 2, "advert": 1, "panel": 0, "backdrop": "b"}],
             "completePanel": 1})", true, 1, "\"reward\""},
        {"a reward as text", R"({"cars": [)" + car + R"(], "levels": [)" + good +
             R"(, {"scene": "c", "car": 0, "reward": "5", "raiseUpTo": 2, "advert": 1, "panel": 0, "backdrop": "b"}],
             "completePanel": 1})", true, 1, "\"reward\""},
        {"a repeated scene", R"({"cars": [)" + car + R"(], "levels": [)" + good + ", " + good +
             R"(], "completePanel": 1})", true, 1, "repeats the scene"},
        {"a price factor of 0", R"({"cars": [{"name": "retro", "template": "cars/retro", "priceFactor": 0}], "levels": [)" +
             good + "]}", false, 9, "\"priceFactor\""},
        {"no complete panel", R"({"cars": [)" + car + R"(], "levels": [)" + good + "]}", true, 1, "completePanel"},
        {"a fourth car with no record members",
         R"({"cars": [)" + car + ", " + car + ", " + car + ", " + car + R"(], "levels": [)" + good +
             R"(, {"scene": "c", "car": 3, "reward": 1, "raiseUpTo": 2, "advert": 1, "panel": 0, "backdrop": "b"}],
             "completePanel": 1})", true, 1, "no members in the progress record"},
    };
    for (const Case& c : cases) {
        const LevelTableParse parsed = parseLevelTable(c.text);
        EXPECT_EQ(parsed.usable, c.usable) << c.what;
        EXPECT_EQ(parsed.table.levels.size(), c.levels) << c.what;
        EXPECT_TRUE(mentions(parsed.problems, c.logged)) << c.what << ": " << ::testing::PrintToString(parsed.problems);
        // Ties the 9 written in the cases to the real size of the built-in table.
        if (!c.usable) {
            EXPECT_EQ(parsed.table.levels.size(), builtInLevelTable().levels.size()) << c.what;
        }
    }
    // The kept row is read whole.
    const LevelTableParse one = parseLevelTable(R"({"cars": [)" + car + R"(], "levels": [)" + good +
                                                R"(], "completePanel": 4})");
    ASSERT_EQ(one.table.levels.size(), 1u);
    EXPECT_EQ(one.table.levels[0].scene, "a");
    EXPECT_EQ(one.table.levels[0].reward, 10);
    EXPECT_EQ(one.table.levels[0].advert, 5);
    EXPECT_EQ(one.table.levels[0].backdrop, "b");
    EXPECT_EQ(one.table.completePanel, 4);
    EXPECT_EQ(one.table.playedFor(2)->scene, "a");  // a one-level campaign replays its level once complete
    // A factor left out of the file stays unset, so code that reads it can tell "not given" from a
    // number.
    EXPECT_EQ(one.table.cars[0].priceFactor, std::nullopt);
    const LevelTableParse priced = parseLevelTable(R"({"cars": [{"name": "r", "template": "t", "priceFactor": 4}],
        "levels": [)" + good + R"(], "completePanel": 1})");
    EXPECT_EQ(priced.table.cars[0].priceFactor, 4);
}

// The fallback is the shipped file as built, every member of every row, so a broken file loses nothing
// (world 2 and 3 keep their own backdrops, say).
TEST(LevelTable, TheBuiltInTableIsTheShippedFile) {
    const LevelTableParse shipped = parseLevelTable(shippedText());
    // Without this stop, a rejected file would yield the fallback, and the built-in table would be
    // compared with itself.
    ASSERT_TRUE(shipped.usable);
    const LevelTable& built = builtInLevelTable();
    // The loops index both tables by the size of the built-in one, so equal sizes have to be
    // certain first.
    ASSERT_EQ(built.cars.size(), shipped.table.cars.size());
    for (size_t i = 0; i < built.cars.size(); ++i) {
        EXPECT_EQ(built.cars[i].name, shipped.table.cars[i].name);
        EXPECT_EQ(built.cars[i].templateName, shipped.table.cars[i].templateName);
        EXPECT_EQ(built.cars[i].priceFactor, shipped.table.cars[i].priceFactor);
    }
    ASSERT_EQ(built.levels.size(), shipped.table.levels.size());
    for (size_t i = 0; i < built.levels.size(); ++i) {
        const LevelRow& a = built.levels[i];
        const LevelRow& b = shipped.table.levels[i];
        EXPECT_EQ(a.scene, b.scene);
        EXPECT_EQ(a.car, b.car) << a.scene;
        EXPECT_EQ(a.reward, b.reward) << a.scene;
        EXPECT_EQ(a.raiseUpTo, b.raiseUpTo) << a.scene;
        EXPECT_EQ(a.advert, b.advert) << a.scene;
        EXPECT_EQ(a.panel, b.panel) << a.scene;
        EXPECT_EQ(a.backdrop, b.backdrop) << a.scene;
    }
    EXPECT_EQ(built.completePanel, shipped.table.completePanel);
}

// The runtime's loader logs a broken or missing file and the game goes on with the built-in nine levels.
TEST(LevelTable, RuntimeLoaderLogsABrokenOrMissingFileAndUsesTheBuiltInTable) {
    // The first text is cut-off JSON. The empty one stands for no file at all, as nothing is
    // written for it.
    for (const char* text : {"{\"levels\": 7", ""}) {
        TempDir dir;
        auto config = testConfig(dir.path() / "data");
        // Points the assets at the temporary directory, so the loader cannot find the shipped file
        // there.
        config.assetDir = dir.path() / "assets";
        if (*text) writeFile(config.assetDir / kLevelTableFile, text);
        auto runtime = makeRuntime(config);
        const LevelTable& table = levelTable(*runtime);
        EXPECT_EQ(table.levels.size(), 9u) << text;
        // Level 7 is the first of the third world, so the fallback has to hold all the worlds and
        // not just the first.
        EXPECT_EQ(table.CarIndexForLevel(7), 2) << text;
        EXPECT_TRUE(mentions(runtime->log().lines(), *text ? "not valid JSON; using the built-in table"
                                                           : "not found; using the built-in table"))
            << text;
    }
}

}  // namespace
}  // namespace game
