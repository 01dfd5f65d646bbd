// Recorded attempts: every attempt at a level is kept as a small input file (the last run, and the best run
// of each level), and replaying that file through the same runtime gives the same run bit for bit: every
// object in the same place, the same end and the same settlement, with nothing paid or stored. Foreign and
// broken files are refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <fstream>

#include "level/attempt_tape.h"
#include "platform/frame_feed.h"
#include "platform/ui/button.h"
#include "state/game_version.h"
#include "state/level_table.h"
#include "support/level_fixture.h"
#include "support/run_binary.h"

namespace crtest {
namespace {

struct Pose {
    std::string path;
    float x, y, rotation;
    bool active;
    bool operator==(const Pose& o) const {
        return path == o.path && std::memcmp(&x, &o.x, sizeof x) == 0 && std::memcmp(&y, &o.y, sizeof y) == 0 &&
               std::memcmp(&rotation, &o.rotation, sizeof rotation) == 0 && active == o.active;
    }
};

std::vector<Pose> poses(cr::Scene& scene) {
    std::vector<Pose> out;
    for (auto* o : scene.allObjects())
        if (!o->path().starts_with("/Screen/Replay"))  // the replay's own caption, shown only in replays
            out.push_back({o->path(), o->position().x, o->position().y, o->rotation(), o->activeInHierarchy()});
    return out;
}

// A driving pattern that uses every control: gas, tilting both ways, turbo, a little braking.
void drive(cr::Scene& scene, int frame) {
    auto button = [&](const char* name) -> cr::Button& {
        return *scene.findPath(std::string("/Screen/") + name, nullptr)->getComponent<cr::Button>();
    };
    if (frame == 0) button("Gas").press();
    if (frame % 90 == 40) button("TiltUp").press();
    if (frame % 90 == 55) button("TiltUp").release();
    if (frame % 120 == 100) button("TiltDown").press();
    if (frame % 120 == 110) button("TiltDown").letGo();
    if (frame == 300) button("Turbo").press();
    if (frame == 360) button("Turbo").release();
    if (frame == 500) {
        button("Gas").release();
        button("Brake").press();
    }
    if (frame == 530) {
        button("Brake").release();
        button("Gas").press();
    }
}

class ReplayTest : public LevelFixture {
protected:
    game::AttemptTape& tape() { return game::AttemptTape::of(*runtime); }

    // Drives the level loaded now until its attempt is recorded or `limit` frames pass (then the player
    // leaves for the map, which keeps the attempt as the last run). Returns the poses of its last frame.
    std::vector<Pose> recordAttempt(int limit) {
        const game::RunRecording* before = tape().lastRecorded();
        for (int f = 0; f < limit; ++f) {
            drive(scene(), f);
            frames(1);
            if (tape().lastRecorded() != before) return poses(scene());
        }
        auto last = poses(scene());
        EXPECT_TRUE(runtime->loadScene("Map"));
        return last;
    }
    game::RunRecording lastFile() {
        tape().flush(*runtime);
        auto read = game::AttemptTape::readFile(game::AttemptTape::lastFile(*runtime));
        EXPECT_TRUE(read.run) << read.error;
        return read.run ? *read.run : game::RunRecording{};
    }
    // A fresh runtime on the same assets and data folder replays `run` the way the runner does.
    // `eachFrame` runs before every replayed frame, as the player's input would.
    std::vector<Pose> replay(game::RunRecording run, const std::filesystem::path& assets,
                             const std::function<void(int)>& eachFrame = nullptr) {
        makeTestRuntime(assets);
        const std::string scene = run.scene;
        tape().queueReplay(std::move(run));
        EXPECT_TRUE(runtime->loadScene(scene));
        auto& feed = runtime->shared<cr::FrameFeed>();
        for (int f = 0;; ++f) {
            if (eachFrame) eachFrame(f);
            const auto dt = feed.beforeFrame(*runtime);
            if (!dt) break;
            runtime->frame(*dt);
        }
        EXPECT_TRUE(tape().replayOver());
        return poses(this->scene());
    }
};

TEST_F(ReplayTest, ARecordedAttemptReplaysToTheSamePositionsAndTheSameSettlementAndPaysNothing) {
    game::Save record;
    record.money = 1000;
    record.carSlot(0, game::UpgradeSlot::Fuel) = 10;  // runs dry within the drive, so the attempt settles
    record.carSlot(0, game::UpgradeSlot::TurboFuel) = 2;
    loadLevelAs("level_1_2", "proving_ground", record);
    const auto assets = dir.path() / "assets";
    const auto live = recordAttempt(6000);
    const game::RunRecording* ended = tape().lastRecorded();
    ASSERT_NE(ended, nullptr) << "the attempt did not end";
    const auto settled = stored();
    const auto run = lastFile();
    EXPECT_EQ(run.version, game::kGameVersion);
    EXPECT_EQ(run.scene, "level_1_2");
    EXPECT_NE(run.outcome.reason, "None");
    EXPECT_EQ(run.outcome.earned, settled.money - 1000);
    EXPECT_GE(run.controls.size(), 5u);  // gas, brake, both tilts, turbo
    EXPECT_GT(run.events.size(), 10u);
    for (const auto& e : run.events) EXPECT_LE(e.step, (e.frame + 1) * 2u) << "a physics step per 1/50 s at most";
    std::ifstream size(game::AttemptTape::lastFile(*runtime), std::ios::ate | std::ios::binary);
    EXPECT_LT(size.tellg(), 4096) << "a recording is a few hundred bytes";

    // The player's fingers and keys do not reach the car's controls while the replay drives them; the
    // replay's caption is up until it has run to its end.
    bool barShown = false;
    const auto replayed = replay(run, assets, [&](int f) {
        if (f == 2) barShown = object("/Screen/Replay/Bar")->activeInHierarchy();
        if (f == 100) object("/Screen/Brake")->getComponent<cr::Button>()->pressBy("pointer:1");
        if (f == 101) object("/Screen/Turbo")->getComponent<cr::Button>()->pressBy("key:Space");
    });
    EXPECT_TRUE(barShown);
    EXPECT_FALSE(object("/Screen/Brake")->getComponent<cr::Button>()->isPressed());
    EXPECT_TRUE(tape().replayMatched());
    ASSERT_TRUE(tape().replayOutcome());
    EXPECT_EQ(tape().replayOutcome()->earned, run.outcome.earned);
    EXPECT_EQ(tape().replayOutcome()->reason, run.outcome.reason);
    ASSERT_EQ(replayed.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(replayed[i], live[i]) << live[i].path;
    // The replay settled in memory but stored nothing: the money is what the real attempt left.
    EXPECT_EQ(stored().money, settled.money);
    EXPECT_EQ(stored().ads, settled.ads);
    frames(1);
    EXPECT_FALSE(object("/Screen/Replay/Bar")->activeInHierarchy()) << "the end panel takes over";
    EXPECT_TRUE(object("/Screen/EndMenu")->activeInHierarchy());
}

// Every level of the campaign table replays its recorded attempt exactly, actors and all.
TEST_F(ReplayTest, EveryLevelReplaysItsAttemptExactly) {
    makeTestRuntime(cr::RuntimeConfig{}.assetDir);
    const auto levels = game::levelTable(*runtime).levels;  // a copy: each level gets a runtime of its own
    ASSERT_GE(levels.size(), 9u);
    for (const auto& row : levels) {
        SCOPED_TRACE(row.scene);
        makeTestRuntime(cr::RuntimeConfig{}.assetDir);
        loadLevel(row.scene);
        const auto live = recordAttempt(1800);
        const auto run = lastFile();
        EXPECT_EQ(run.scene, row.scene);
        const auto replayed = replay(run, cr::RuntimeConfig{}.assetDir);
        EXPECT_TRUE(tape().replayMatched()) << runtime->log().lines().back();
        ASSERT_EQ(replayed.size(), live.size());
        size_t differing = 0;
        for (size_t i = 0; i < live.size(); ++i) differing += !(replayed[i] == live[i]);
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(ReplayTest, OnlyABetterAttemptReplacesTheLevelsBestRun) {
    // Small tanks, so each attempt ends soon by running dry; the gas decides how far it gets.
    auto withFuel = [](float fuel) {
        game::Save record;
        record.carSlot(0, game::UpgradeSlot::Fuel) = fuel;
        record.carSlot(0, game::UpgradeSlot::TurboFuel) = 0;
        return record;
    };
    struct Case {
        float fuel;
        bool gas;
        bool becomesBest;
    };
    const Case cases[] = {{3, true, true}, {0.5f, false, false}, {6, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fuel);
        loadLevelAs("level_1_1", "proving_ground", withFuel(c.fuel));
        const auto* before = tape().lastRecorded();
        if (c.gas) scene().findPath("/Screen/Gas", nullptr)->getComponent<cr::Button>()->press();
        framesUntil([&] { return tape().lastRecorded() != before; }, 6000);
        ASSERT_NE(tape().lastRecorded(), before) << "the attempt did not end";
        const auto last = lastFile();
        const auto best = game::AttemptTape::readFile(game::AttemptTape::bestFile(*runtime, "level_1_1"));
        ASSERT_TRUE(best.run) << best.error;
        EXPECT_EQ(best.run->outcome.progress == last.outcome.progress && best.run->seed == last.seed, c.becomesBest)
            << last.outcome.reason << " " << last.outcome.progress << " best " << best.run->outcome.reason << " "
            << best.run->outcome.progress;
    }
}

TEST(RunRecording, ForeignBrokenAndShortFilesAreRefusedWithAReason) {
    game::RunRecording run;
    run.version = game::kGameVersion;
    run.scene = "level_1_1";
    run.frameUnits.assign(300, 100);
    run.controls = {"/Screen/Gas"};
    run.events = {{0, 0, 0, game::ControlEventKind::Press}, {120, 100, 0, game::ControlEventKind::ReleaseWithClick}};
    const std::string good = game::encodeRecording(run);
    const auto back = game::decodeRecording(good, game::kGameVersion);
    ASSERT_TRUE(back.run) << back.error;
    EXPECT_EQ(back.run->frameUnits, run.frameUnits);
    EXPECT_EQ(back.run->events.size(), 2u);
    EXPECT_EQ(back.run->events[1].step, 100u);

    game::RunRecording foreign = run;
    foreign.version = "0.1.0";
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"another version", game::encodeRecording(foreign), "recorded by version 0.1.0"},
        {"a changed byte", flipped, "the body is broken"},
        {"cut short", good.substr(0, good.size() - 9), "the body is broken"},
        {"empty", "", "not a run recording"},
        {"another kind of file", "{\"Save\": 1}", "not a run recording"},
        {"an unknown format", std::string("CRRUN\x07", 6) + good.substr(6), "format 7"},
    };
    for (const auto& c : cases) {
        const auto r = game::decodeRecording(c.bytes, game::kGameVersion);
        EXPECT_FALSE(r.run) << c.name;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
    }
    // Any one changed bit and any cut is refused, never half-read.
    for (size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
            const auto r = game::decodeRecording(bad, game::kGameVersion);
            EXPECT_FALSE(r.run) << "byte " << i << " bit " << bit;
            EXPECT_FALSE(r.error.empty());
        }
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(game::decodeRecording(good.substr(0, n), "").run) << n;
}

TEST(RunRecording, AFinishBeatsDistanceAndTheQuickerFinishWins) {
    auto o = [](const char* reason, float progress, float seconds) {
        game::RunOutcome r;
        r.reason = reason;
        r.progress = progress;
        r.seconds = seconds;
        return r;
    };
    EXPECT_TRUE(game::betterRun(o("Finish", 1, 80), o("OutOfFuel", 0.9f, 20)));
    EXPECT_FALSE(game::betterRun(o("Wrecked", 0.9f, 20), o("Finish", 1, 80)));
    EXPECT_TRUE(game::betterRun(o("Finish", 1, 30), o("Finish", 1, 31)));
    EXPECT_FALSE(game::betterRun(o("Finish", 1, 31), o("Finish", 1, 31)));
    EXPECT_TRUE(game::betterRun(o("Stuck", 0.5f, 99), o("OutOfFuel", 0.4f, 10)));
}

// A frame's recorded length is its nearest whole unit, halves away from zero, clamped to what 16 bits hold:
// the same units std::round gave, so recordings made before read and replay the same.
TEST(RunRecording, AFrameLengthIsRecordedAsItsNearestWholeUnit) {
    constexpr double k = game::RunRecording::kFrameUnitsPerSecond;
    const struct {
        double seconds;
        uint16_t units;
    } cases[] = {
        {1.0 / 60, 100},          {0, 0},
        {100.5 / k, 101},         {std::nextafter(100.5, 0.0) / k, 100},
        {0.5 / k, 1},             {0.49 / k, 0},
        {-1.0 / 60, 0},           {65534.5 / k, 65535},
        {65535.0 / k, 65535},     {20.0, 65535},
        {std::nan(""), 0},        {std::numeric_limits<double>::infinity(), 65535},
    };
    for (const auto& c : cases) EXPECT_EQ(game::AttemptTape::frameUnits(c.seconds), c.units) << c.seconds;
    // Every length a frame may take, in steps finer than a unit, against the library's rounding.
    for (double units = 0; units < 70000; units += 0.173) {
        const double seconds = units / k;
        const auto expected = static_cast<uint16_t>(std::clamp(std::round(seconds * k), 0.0, 65535.0));
        ASSERT_EQ(game::AttemptTape::frameUnits(seconds), expected) << seconds;
    }
}

// The runner: --replay plays a file and says how it ended; a file it cannot trust stops it at once.
TEST(ReplayRunner, TheRunnerReplaysAFileAndRefusesBrokenAndForeignOnes) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    writeFile(dir.path() / "drive.txt", "0 press Gas\n200 press TiltUp\n215 release TiltUp\n");
    const BinaryRun live = runBinary("--headless --scene level_1_1 --frames 4000 --data-dir " + shellQuote(data) +
                                     " --script " + shellQuote((dir.path() / "drive.txt").string()));
    ASSERT_EQ(live.status, 0) << live.output;
    const auto last = dir.path() / "data" / "runs" / "last.crrun";
    ASSERT_TRUE(std::filesystem::exists(last));
    const BinaryRun again = runBinary("--headless --data-dir " + shellQuote((dir.path() / "other").string()) +
                                      " --replay " + shellQuote(last.string()));
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("as recorded"), std::string::npos) << again.output;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "other" / "prefs.json") &&
                 readJsonFile((dir.path() / "other" / "prefs.json").string()).contains("Save"))
        << "a replay stores no progress";

    std::ifstream in(last, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes[bytes.size() / 2] ^= 1;
    writeFile(dir.path() / "broken.crrun", bytes);
    const BinaryRun broken = runBinary("--headless --replay " + shellQuote((dir.path() / "broken.crrun").string()));
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.output.find("is refused: the body is broken"), std::string::npos) << broken.output;

    auto run = game::decodeRecording(std::string(bytes.size(), 0), "");  // not a recording at all
    EXPECT_FALSE(run.run);
    game::RunRecording foreign;
    foreign.version = "0.0.1";
    foreign.scene = "level_1_1";
    writeFile(dir.path() / "foreign.crrun", game::encodeRecording(foreign));
    const BinaryRun old = runBinary("--headless --replay " + shellQuote((dir.path() / "foreign.crrun").string()));
    EXPECT_EQ(old.status, 2);
    EXPECT_NE(old.output.find("recorded by version 0.0.1, this is version"), std::string::npos) << old.output;
}

}  // namespace
}  // namespace crtest

namespace crtest {
namespace {

// The end panel's Watch: the same level replays the attempt just ended, pays nothing, and Escape (the
// caption's leave button) takes the player out of it at any moment.
TEST_F(ReplayTest, WatchOnTheEndPanelReplaysTheAttemptAndEscapeLeavesIt) {
    game::Save record;
    record.money = 50;
    record.carSlot(0, game::UpgradeSlot::Fuel) = 10;
    record.carSlot(0, game::UpgradeSlot::TurboFuel) = 2;
    loadLevelAs("level_1_2", "proving_ground", record);
    recordAttempt(6000);
    ASSERT_NE(tape().lastRecorded(), nullptr);
    const auto ended = tape().lastRecorded()->outcome;
    frames(1);
    ASSERT_TRUE(object("/Screen/EndMenu")->activeInHierarchy());
    const auto paid = stored();
    auto& feed = runtime->shared<cr::FrameFeed>();
    auto frameAsTheRunnerDoes = [&] { runtime->frame(feed.beforeFrame(*runtime).value_or(1.0 / 60.0)); };

    object("/Screen/EndMenu/Watch")->getComponent<cr::Button>()->press();
    object("/Screen/EndMenu/Watch")->getComponent<cr::Button>()->release();
    frameAsTheRunnerDoes();  // the tap's frame: the level reloads at its end
    ASSERT_TRUE(tape().replaying());
    while (!tape().replayOver()) frameAsTheRunnerDoes();
    EXPECT_TRUE(tape().replayMatched());
    EXPECT_EQ(tape().replayOutcome()->earned, ended.earned);
    EXPECT_EQ(stored().money, paid.money) << "a replay pays nothing";
    EXPECT_EQ(stored().level, paid.level);

    // Watch again, and leave half-way with Escape: the garage, with nothing paid.
    std::filesystem::copy_file(cr::RuntimeConfig{}.assetDir / "scenes" / "Garage.json",
                               dir.path() / "assets" / "scenes" / "Garage.json");
    frameAsTheRunnerDoes();
    object("/Screen/EndMenu/Watch")->getComponent<cr::Button>()->press();
    object("/Screen/EndMenu/Watch")->getComponent<cr::Button>()->release();
    frameAsTheRunnerDoes();
    ASSERT_TRUE(tape().replaying());
    for (int f = 0; f < 30; ++f) frameAsTheRunnerDoes();
    auto* leave = object("/Screen/Replay/Bar/Leave")->getComponent<cr::Button>();
    ASSERT_TRUE(leave->isLive());
    leave->pressBy("key:Escape");
    leave->releaseBy("key:Escape", true);
    frameAsTheRunnerDoes();
    EXPECT_EQ(scene().name(), "Garage") << runtime->log().lines().back();
    EXPECT_FALSE(tape().replaying());
    EXPECT_EQ(stored().money, paid.money);
}

}  // namespace
}  // namespace crtest

namespace crtest {
namespace {

// A level that cannot be loaded leaves no recording behind: the level still running is not taken for it.
TEST_F(ReplayTest, ALevelThatFailsToLoadRecordsNothingUnderItsName) {
    loadLevelAs("level_1_2", "proving_ground");
    frames(30);
    writeFile(dir.path() / "assets" / "scenes" / "level_1_1.json", "{\"objects\": [broken");
    EXPECT_FALSE(runtime->loadScene("level_1_1"));
    frames(30);
    ASSERT_TRUE(runtime->loadScene("level_1_2"));
    frames(5);
    EXPECT_EQ(lastFile().scene, "level_1_2");
    EXPECT_FALSE(std::filesystem::exists(game::AttemptTape::bestFile(*runtime, "level_1_1")));
    EXPECT_FALSE(tape().replaying());
}

}  // namespace
}  // namespace crtest
