// The scene's save store: loading and saving through the real preferences store and real scene files.
#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "state/save_load.h"
#include "support/probe.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

// Runs the SaveLoad component in a runtime on a temporary folder and compares its record (json),
// its car grid and the text stored under the "Save" key. Each test begins with a runtime that has
// Probe registered and scene S written but not loaded, so a test can plant stored text or a hook
// before load() brings the component up. Calling start() again stands for a restart of the game:
// the runtime is new and the data folder carries over.
class SaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    // A new run of the game on the same data folder.
    void start() {
        // Destroyed before the new one is made: assigning makeRuntime's result alone would build
        // the second runtime on the same data folder while the first was still alive.
        runtime.reset();
        auto config = testConfig(dir.path() / "data");
        config.assetDir = dir.path() / "assets";
        runtime = makeRuntime(config);
        registerProbe(runtime->registry());
        writeFile(dir.path() / "assets" / "scenes" / "S.json", R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "SaveLoad"}]},
            {"name": "Other", "components": [{"type": "Probe", "label": "other"}]}]})");
    }
    void load() { ASSERT_TRUE(runtime->loadScene("S")); }
    // Looks the component up on each call, because loading the scene again replaces it. Call it
    // only after a load() that succeeded.
    game::SaveLoad& store() { return *runtime->activeScene()->findComponent<game::SaveLoad>(); }
    nlohmann::json stored() { return nlohmann::json::parse(runtime->prefs().get("Save")); }
    void storeText(const std::string& text) { runtime->prefs().set("Save", text); }
    std::string defaultText() { return game::writeSaveJson(game::Save{}); }

    TempDir dir;
    std::unique_ptr<cr::Runtime> runtime;
};

TEST_F(SaveLoadTest, FirstStartStoresTheDefaultRecordBeforeAnyOtherComponentStarts) {
    bool storedAtStart = false;
    // Set before load(), as the Probe on "Other" starts during it.
    runtime->shared<ProbeLog>().onStartHook = [&](Probe& p) {
        storedAtStart = p.runtime().prefs().get("Save") == game::writeSaveJson(game::Save{});
    };
    load();
    EXPECT_TRUE(storedAtStart);
    const auto record = stored();
    // 7 general members plus 3 cars of 8 slots: 7 + 24 = 31.
    EXPECT_EQ(record.size(), 31u);
    EXPECT_EQ(record["money"], 50);
    EXPECT_EQ(record["level"], 1);
}

TEST_F(SaveLoadTest, LoadingCopiesTheStoredSlotsIntoTheGridAndSavingWritesThemBack) {
    auto record = nlohmann::json::parse(defaultText());
    record["car_1_0"] = 2000;
    record.erase("car_0_5");
    record["money"] = 1234;
    storeText(record.dump());
    load();
    EXPECT_EQ(store().car[1][0], 2000.0f);
    EXPECT_EQ(store().car[0][5], 10.0f) << "a missing member keeps the record default";
    EXPECT_EQ(store().json.money, 1234);
    // Changes the grid and not the record's own car_0_1, so the new value reaches the text only if
    // SaveGame copies the grid back first.
    store().car[0][1] = 0.7f;
    store().SaveGame();
    EXPECT_EQ(stored()["car_1_0"], 2000.0);
    EXPECT_EQ(stored()["car_0_5"], 10.0);
    // Read as a float because 0.7 parsed as a double differs from 0.7f; 2000 and 10 are exact in
    // both types.
    EXPECT_EQ(stored()["car_0_1"].get<float>(), 0.7f);
}

TEST_F(SaveLoadTest, PauseSavesResumeDoesNotQuitSaves) {
    load();
    store().json.money = 700;
    runtime->notifyPause(true);
    EXPECT_EQ(stored()["money"], 700);
    // Differs from the stored 700, so a save on resume would show below.
    store().json.money = 800;
    runtime->notifyPause(false);
    EXPECT_EQ(stored()["money"], 700);
    runtime->notifyQuit();
    EXPECT_EQ(stored()["money"], 800);
}

TEST_F(SaveLoadTest, AnUnsavedChangeIsLostWithTheSceneButASwitchSavedOnQuitSurvivesARestart) {
    load();
    store().json.money = 999;
    ASSERT_TRUE(runtime->loadScene("S"));  // leaving the scene does not save
    EXPECT_EQ(store().json.money, 50);
    store().json.music = false;
    runtime->notifyQuit();
    start();
    load();
    EXPECT_FALSE(store().json.music);
}

TEST_F(SaveLoadTest, UnreadableStoredTextFallsBackToDefaultsAndIsKeptAside) {
    const std::string broken = R"({"money": 5000, "level": 4,)";  // cut off mid-write
    storeText(broken);
    load();
    // Nothing is salvaged from the broken text: money 5000 is dropped along with the rest.
    EXPECT_EQ(store().json, game::Save{});
    EXPECT_EQ(runtime->prefs().get(game::SaveLoad::kUnreadableKey), broken);
    bool logged = false;
    for (auto& l : runtime->log().lines()) logged = logged || l.find("could not be read") != std::string::npos;
    EXPECT_TRUE(logged);
    // Loading the same text again keeps one copy, a different text a second one.
    store().LoadGame();
    // Valid JSON, but an array where the record must be an object, so it counts as unreadable too.
    storeText("[1, 2]");
    store().LoadGame();
    EXPECT_EQ(runtime->prefs().get(game::SaveLoad::kUnreadableKey), broken);
    EXPECT_EQ(runtime->prefs().get(std::string(game::SaveLoad::kUnreadableKey) + "-2"), "[1, 2]");
    // Three loads met unreadable text but only two texts differed, so a third copy would mean the
    // repeat was stored again.
    EXPECT_FALSE(runtime->prefs().has(std::string(game::SaveLoad::kUnreadableKey) + "-3"));
}

TEST_F(SaveLoadTest, AMemberOfTheWrongTypeKeepsItsDefaultAndIsLogged) {
    auto record = nlohmann::json::parse(defaultText());
    record["money"] = "lots";
    record["level"] = 3;
    storeText(record.dump());
    load();
    EXPECT_EQ(store().json.money, 50);
    EXPECT_EQ(store().json.level, 3);
    bool logged = false;
    for (auto& l : runtime->log().lines()) logged = logged || (l.find("save:") == 0 && l.find("money") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(SaveLoadTest, ACorruptPreferencesFileIsSetAsideAndTheGameStartsFresh) {
    // Released first, so no live runtime holds the preferences while their file is replaced.
    runtime.reset();
    // Here the preferences file itself is cut off, inside the string that holds the record, so no
    // "Save" text can be taken from it.
    writeFile(dir.path() / "data" / "prefs.json", "{\"Save\": \"{\\\"money\\\": 90");
    start();
    load();
    EXPECT_EQ(store().json.money, 50);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "prefs.json.corrupt"));
    EXPECT_EQ(stored()["money"], 50);
}

}  // namespace
}  // namespace crtest
