// Level records: best distance, quickest finish, attempts and finishes per level, kept beside the progress
// record under their own key, shown on the end panel ("new record") and on the map's level nodes.
#include <gtest/gtest.h>

#include "level/attempt_tape.h"
#include "platform/frame_feed.h"
#include "platform/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"
#include "state/level_records.h"
#include "support/level_fixture.h"
#include "ui/level_node.h"

namespace crtest {
namespace {

// Checks the per-level records from three sides: attempts played through a whole runtime, direct
// calls to add on an in-memory LevelRecords, and stored text handed to load. The fixture reloads
// the records from the runtime's preferences whenever it is asked, so its tests see what was
// stored and not what some object still holds. Calls to attempt build on the save left by the one
// before, which is how the counts grow within a test. The map test runs the other way round: it
// stores records first, then loads the Map scene and reads the labels.
class LevelRecordsTest : public LevelFixture {
protected:
    game::LevelRecords records() { return game::LevelRecords::load(runtime->prefs(), runtime->log()); }
    // Hands back a copy, because the loaded LevelRecords is a local that ends with this call and a
    // pointer got from it must not outlive it. An empty result means the level has no record.
    std::optional<game::LevelRecord> recordOf(const std::string& scene) {
        const auto all = records();
        const auto* r = all.find(scene);
        return r ? std::optional(*r) : std::nullopt;
    }
    std::string recordLine() { return object("/Screen/EndMenu/Record")->getComponent<cr::Text>()->text; }
    // One attempt on the proving ground with this much fuel, the gas held or not, up to its end panel.
    void attempt(float fuel, bool gas) {
        // The first call of a test finds no runtime and starts from a default save; later calls
        // carry on from the stored one.
        game::Save record = runtime ? stored() : game::Save{};
        record.carSlot(0, game::UpgradeSlot::Fuel) = fuel;
        record.carSlot(0, game::UpgradeSlot::TurboFuel) = 0;
        loadLevelAs("level_1_1", "proving_ground", record);
        if (gas) object("/Screen/Gas")->getComponent<cr::Button>()->press();
        // 6000 frames is an upper bound, not a fixed length: the loop stops as soon as the end
        // panel is visible. The assertion after it returns from this helper alone, not from the
        // calling test.
        framesUntil([&] { return object("/Screen/EndMenu")->activeInHierarchy(); }, 6000);
        ASSERT_TRUE(object("/Screen/EndMenu")->activeInHierarchy());
    }
};

TEST_F(LevelRecordsTest, AttemptsBuildTheRecordBesideTheSaveAndOnlyNewsIsAnnounced) {
    attempt(3, true);
    auto r = recordOf("level_1_1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->attempts, 1);
    EXPECT_EQ(r->finishes, 0);
    EXPECT_FALSE(r->bestSeconds);
    const float first = r->bestProgress;
    EXPECT_GT(first, 0);
    EXPECT_EQ(recordLine(), "") << "a first attempt beats nothing";

    attempt(6, true);
    r = recordOf("level_1_1");
    EXPECT_EQ(r->attempts, 2);
    EXPECT_GT(r->bestProgress, first);
    EXPECT_NE(recordLine().find("Новый рекорд"), std::string::npos) << recordLine();
    // The percentage is cut, not rounded: a best progress of 0.318 is looked for as "31 %".
    EXPECT_NE(recordLine().find(std::to_string(static_cast<int>(r->bestProgress * 100)) + " %"), std::string::npos);
    const float best = r->bestProgress;

    attempt(0.5f, false);
    r = recordOf("level_1_1");
    EXPECT_EQ(r->attempts, 3);
    EXPECT_EQ(r->bestProgress, best) << "a shorter attempt keeps the best distance";
    EXPECT_EQ(recordLine(), "");

    // The stored progress record keeps its form: no records inside it.
    const auto save = nlohmann::json::parse(runtime->prefs().get("Save"));
    EXPECT_FALSE(save.contains("Records"));
    EXPECT_FALSE(save.contains("level_1_1"));

    // Watching the attempt again adds nothing.
    auto& feed = runtime->shared<cr::FrameFeed>();
    // The attempt is queued before the scene loads, and the loop then runs frames until the feed
    // has no further time step. The count must stay at the 3 live attempts.
    ASSERT_TRUE(game::AttemptTape::of(*runtime).queueLastAttempt());
    ASSERT_TRUE(runtime->loadScene("level_1_1"));
    while (auto dt = feed.beforeFrame(*runtime)) runtime->frame(*dt);
    EXPECT_EQ(recordOf("level_1_1")->attempts, 3);
}

TEST(LevelRecords, FinishesKeepTheQuickestTimeAndCountEveryFinish) {
    game::LevelRecords r;
    // One call to add and what it must report and leave behind. The steps share one LevelRecords,
    // so their order matters. A bestSeconds below 0 stands for "no time yet".
    struct Step {
        float progress;
        bool finished;
        float seconds;
        bool newDistance, newTime;
        float bestSeconds;
    };
    // Once 1.0 is reached in the second step, a later full distance is no news. The time goes 50,
    // stays 50 after a finish in 55, then drops to 41.5. The last attempt took 5 seconds, less
    // than 41.5, but it did not finish and so sets no time.
    const Step steps[] = {
        {0.4f, false, 20, false, false, -1},  // the first attempt beats nothing
        {1.0f, true, 50, true, true, 50},     // the first finish: further, and a time at last
        {1.0f, true, 55, false, false, 50},   // slower
        {1.0f, true, 41.5f, false, true, 41.5f},
        {0.2f, false, 5, false, false, 41.5f},
    };
    for (const auto& s : steps) {
        const auto news = r.add("level_2_1", s.progress, s.finished, s.seconds);
        EXPECT_EQ(news.distance, s.newDistance) << s.seconds;
        EXPECT_EQ(news.time, s.newTime) << s.seconds;
        const auto* rec = r.find("level_2_1");
        if (s.bestSeconds < 0)
            EXPECT_FALSE(rec->bestSeconds);
        else
            EXPECT_EQ(rec->bestSeconds.value_or(-1), s.bestSeconds);
    }
    // Five steps give five attempts; three of them finished, the slower finish included.
    EXPECT_EQ(r.find("level_2_1")->attempts, 5);
    EXPECT_EQ(r.find("level_2_1")->finishes, 3);
    EXPECT_EQ(r.find("level_2_1")->bestProgress, 1.0f);
    EXPECT_FALSE(r.add("level_2_1", NAN, true, NAN).time) << "nonsense values change nothing";
}

TEST(LevelRecords, StoredRecordsThatCannotBeReadAreLoggedKeptAsideAndStartAfresh) {
    TempDir dir;
    cr::Log log;
    struct Case {
        const char* name;
        const char* text;
        size_t kept;  // readable levels
        bool logged;
    };
    const Case cases[] = {
        {"readable", R"({"level_1_1": {"bestProgress": 0.5, "bestSeconds": null, "attempts": 2, "finishes": 0}})", 1, false},
        {"not JSON", "{broken", 0, true},
        {"a list", "[1, 2]", 0, true},
        {"progress past the finish", R"({"level_1_1": {"bestProgress": 7, "attempts": 1, "finishes": 0}})", 0, true},
        {"a negative time", R"({"level_1_1": {"bestProgress": 1, "bestSeconds": -3, "attempts": 1, "finishes": 1}})", 0, true},
        {"one bad among good", R"({"level_1_1": "x", "level_1_2": {"bestProgress": 0.1, "attempts": 1, "finishes": 0}})", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A store of its own for each case, so text set aside by one case cannot show up in the
        // next.
        cr::PrefsStore prefs(dir.path() / (std::string(c.name) + ".json"), log);
        prefs.set(game::LevelRecords::kKey, c.text);
        // Cleared after the store is set up, so that just the lines written by load are judged.
        log.clear();
        const auto records = game::LevelRecords::load(prefs, log);
        EXPECT_EQ(records.levels.size(), c.kept);
        EXPECT_EQ(!log.lines().empty(), c.logged);
        // The original text is set aside whole even when some levels could be read, as in the last
        // case, where one level is kept. For readable text the key stays empty.
        EXPECT_EQ(prefs.get(game::LevelRecords::kUnreadableKey), c.logged ? c.text : "");
    }
}

TEST_F(LevelRecordsTest, MapNodesShowTheQuickestFinishOrTheBestDistanceOfLevelsTheyOpen) {
    makeTestRuntime(cr::RuntimeConfig{}.assetDir);
    game::LevelRecords stored;
    stored.levels["level_1_1"] = {1.0f, 41.25f, 4, 2};
    stored.levels["level_1_2"] = {0.726f, std::nullopt, 3, 0};
    stored.levels["level_2_2"] = {0.5f, std::nullopt, 1, 0};  // locked at level number 3: not shown
    // Stored before the Map scene loads, so that the nodes find the records when they fill in
    // their lines.
    stored.store(runtime->prefs());
    game::Save record;
    record.level = 3;
    loadLevel("Map", record);
    frames(1);
    std::map<std::string, std::string> shown;
    for (auto* node : scene().findComponents<game::LevelNode>()) {
        cr::GameObject* line = node->object().findChild("Record");
        ASSERT_NE(line, nullptr) << node->scene;
        shown[node->scene] = line->activeInHierarchy() ? line->getComponent<cr::Text>()->text : "";
    }
    // 41.25 seconds appears with one decimal as 41.2, and a progress of 0.726 is cut to 72 %. The
    // finished level shows its time although its progress is 1.0 as well.
    EXPECT_EQ(shown["level_1_1"], "41.2 с");
    EXPECT_EQ(shown["level_1_2"], "72 %");
    EXPECT_EQ(shown["level_1_3"], "") << "the current level without an attempt";
    EXPECT_EQ(shown["level_2_2"], "");
}

}  // namespace
}  // namespace crtest
