// The command line and the headless runner, through the game binary itself, as outside scripts use it.
#include <gtest/gtest.h>

#include "support/run_binary.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

// Starts the game binary as a separate process and judges it by its exit status, its output, the
// JSON report and the saved prefs.json. Each test owns a temporary directory; run() puts the
// script there and starts the game, and report() and storedRecord() read what that run left, so
// they come after it. Runs within one test share the data directory, so a later run finds what an
// earlier one saved. The parameterized cases at the end use the same fixture for command lines and
// scripts that must be refused.
class RunnerTest : public ::testing::Test {
protected:
    std::string dataDir() const { return (dir.path() / "data").string(); }
    std::string file(const std::string& name) const { return (dir.path() / name).string(); }
    // Runs a script on a scene; returns the run and leaves the report in report.json.
    BinaryRun run(const std::string& script, const std::string& extra = "--scene Main") {
        writeFile(dir.path() / "script.txt", script);
        // The paths are quoted for the shell, but extra goes in as it is so that it can carry
        // several arguments. Passing extra replaces the default, so a caller giving just "--frames
        // 5" names no scene.
        return runBinary("--headless " + extra + " --data-dir " + shellQuote(dataDir()) + " --script " +
                         shellQuote(file("script.txt")) + " --report " + shellQuote(file("report.json")));
    }
    nlohmann::json report() const { return readJsonFile(file("report.json")); }
    // Parses twice: prefs.json is an object whose "Save" entry is a string that itself holds JSON.
    // If the entry is missing, the lookup yields null and get<std::string>() throws, which fails
    // the test.
    nlohmann::json storedRecord() const {
        auto prefs = readJsonFile((dir.path() / "data" / "prefs.json").string());
        return nlohmann::json::parse(prefs["Save"].get<std::string>());
    }

    TempDir dir;
};

TEST_F(RunnerTest, AReportHoldsOneSnapshotPerDumpAndOneAtTheEnd) {
    const BinaryRun r = run("0 dump\n# a comment\n\n5 set SaveLoad.json.money 777\n6 dump\n", "--scene Main --frames 10");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto rep = report();
    EXPECT_EQ(rep["frames"], 10);
    EXPECT_EQ(rep["scene"], "Main");
    EXPECT_TRUE(rep["log"].is_array());
    // Two dumps, at frames 0 and 6, plus the one at the end. The set at frame 5 falls between
    // them, so snapshot 0 still shows 50 and snapshot 1 shows 777.
    ASSERT_EQ(rep["snapshots"].size(), 3u);
    const auto& first = rep["snapshots"][0];
    EXPECT_EQ(first["scene"], "Main");
    EXPECT_EQ(first["timeScale"], 1.0);
    EXPECT_NEAR(first["fixedDeltaTime"].get<double>(), 0.02, 1e-6);
    const auto* cam = findObject(first, "Main Camera");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ((*cam)["tag"], "MainCamera");
    EXPECT_EQ((*cam)["position"], nlohmann::json::parse("[0.0, 0.0, -10.0]"));
    EXPECT_EQ((*cam)["components"]["SaveLoad"]["json"]["money"], 50);
    EXPECT_EQ((*cam)["components"]["SaveLoad"]["car"][0][1], 0.3);
    EXPECT_EQ((*findObject(rep["snapshots"][1], "Main Camera"))["components"]["SaveLoad"]["json"]["money"], 777);
}

TEST_F(RunnerTest, QuitDeliversTheQuitNotificationButRunningOutOfFramesDoesNot) {
    ASSERT_EQ(run("1 set SaveLoad.json.money 123\n", "--scene Garage --frames 5").status, 0);
    EXPECT_EQ(storedRecord()["money"], 50) << "reaching --frames stops without saving";
    // The limit of 100 frames is far beyond the quit, so a report of 2 frames shows that the quit
    // ended the run.
    const BinaryRun r = run("1 set SaveLoad.json.money 321\n2 quit\n", "--scene Garage --frames 100");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(storedRecord()["money"], 321);
    EXPECT_EQ(report()["frames"], 2);
}

TEST_F(RunnerTest, ATerminationSignalDeliversTheQuitNotificationInAHeadlessRun) {
    for (const char* signal : {"TERM", "INT"}) {
        SCOPED_TRACE(signal);
        writeFile(dir.path() / "script.txt", "1 set SaveLoad.json.money 4321\n");
        // A long run, stopped by the signal once the script has changed the record in memory only.
        const std::string command = "trap - INT; " + shellQuote(CRATERRUN_BINARY) + " --headless --scene Garage --frames 100000000 --data-dir " +
                                    shellQuote(dataDir()) + " --script " + shellQuote(file("script.txt")) +
                                    " > /dev/null 2>&1 & pid=$!; " +
                                    // the scene is up once its first save is on disk; frame 1 follows at once
                                    "for i in $(seq 200); do [ -f " + shellQuote((dir.path() / "data" / "prefs.json").string()) +
                                    " ] && break; sleep 0.05; done; sleep 0.5; kill -" + signal + " $pid; wait $pid";
        // The shell's last command is wait, so its exit status is the game's own. A game killed by
        // an unhandled TERM would give 128 + 15 = 143 here instead of 0.
        const int raw = std::system(("bash -c " + shellQuote(command)).c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
        EXPECT_EQ(storedRecord()["money"], 4321);
        // The second pass must start without prefs.json. With the old file in place the polling
        // loop would end at once, before the new scene is up, and the 4321 saved by the first pass
        // could satisfy the check.
        std::filesystem::remove_all(dir.path() / "data");
    }
}

TEST_F(RunnerTest, PauseSavesAndCallRunsAnOperation) {
    ASSERT_EQ(run("0 set SaveLoad.json.level 4\n1 pause\n2 set SaveLoad.json.level 5\n3 resume\n", "--frames 5").status, 0);
    // The pause at frame 1 saves level 4. Level 5 is set afterwards and the run stops at its frame
    // limit, which does not save, so 4 stays on disk.
    EXPECT_EQ(storedRecord()["level"], 4);
    ASSERT_EQ(run("0 set Main Camera/SaveLoad.json.level 6\n1 call SaveLoad.SaveGame\n", "--frames 3").status, 0);
    EXPECT_EQ(storedRecord()["level"], 6);
}

TEST_F(RunnerTest, SetTakesListsAndRecordsAsWellAsPlainValues) {
    const BinaryRun r = run("0 set SaveLoad.car.1 [2000, 0.5, 0.4, 6, 5, 20, 10, 10]\n0 call SaveLoad.SaveGame\n", "--frames 2");
    ASSERT_EQ(r.status, 0) << r.output;
    // The record is flat: element i of car 1 is stored under car_1_i, so the eight values end at
    // car_1_7.
    EXPECT_EQ(storedRecord()["car_1_0"], 2000);
    EXPECT_EQ(storedRecord()["car_1_7"], 10);
    EXPECT_EQ(run("0 set SaveLoad.car.1 [1, 2]\n", "--frames 2").status, 2) << "a list of the wrong length is refused";
}

TEST_F(RunnerTest, LoadSwitchesScenesAndTheNewSceneReadsTheSavedRecord) {
    // Both lines for frame 0 run in script order, so the save already holds 5000 when the load is
    // asked for at frame 1.
    const BinaryRun r = run("0 set SaveLoad.json.money 5000\n0 call SaveLoad.SaveGame\n1 load Map\n2 dump\n", "--frames 4");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto snap = report()["snapshots"][0];
    EXPECT_EQ(snap["scene"], "Map");
    EXPECT_EQ((*findObject(snap, "Main Camera"))["components"]["SaveLoad"]["json"]["money"], 5000);
}

struct BadRun {
    const char* name;
    const char* args;    // empty: use the script
    const char* script;
    const char* mustSay;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadRun.
// Failure messages then show the case name instead of raw bytes.
void PrintTo(const BadRun& c, std::ostream* os) { *os << c.name; }


// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one RunnerTest already has.
class RunnerRefuses : public RunnerTest, public ::testing::WithParamInterface<BadRun> {};

TEST_P(RunnerRefuses, WithExitStatusTwoAndTheReason) {
    const BadRun& c = GetParam();
    // A case with args runs without the fixture's script and report options, so its own arguments
    // decide the outcome. Otherwise the script runs with a limit of 20 frames, enough to reach the
    // latest line used, at frame 3.
    const BinaryRun r = *c.args ? runBinary(std::string("--headless --data-dir ") + shellQuote(dataDir()) + " " + c.args)
                                : run(c.script, "--frames 20");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.mustSay), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerRefuses,
    ::testing::Values(BadRun{"UnknownArgument", "--fast", "", "unknown argument '--fast'"},
                      BadRun{"FramesNotANumber", "--frames ten", "", "--frames"},
                      BadRun{"SeedMissing", "--seed", "", "--seed needs a value"},
                      BadRun{"ScriptMissing", "--script /nonexistent/script.txt", "", "cannot read the script"},
                      BadRun{"UnknownAction", "", "0 dump\n1 jump high\n", "line 2: unknown action 'jump'"},
                      BadRun{"BadFrame", "", "x dump\n", "line 1"},
                      BadRun{"UnknownType", "", "\n3 call Nothing.Here\n", "script line 2: unknown component type"},
                      BadRun{"UnknownOperation", "", "0 call SaveLoad.Fly\n", "has no operation 'Fly'"},
                      BadRun{"UnknownField", "", "0 set SaveLoad.jsn.money 3\n", "has no field 'jsn'"},
                      BadRun{"WrongValueKind", "", "0 set SaveLoad.json.money lots\n", "cannot set"},
                      BadRun{"UnknownScene", "", "0 load Nowhere\n", "could not be loaded"},
                      BadRun{"UnknownStartScene", "--scene NoSuchScene --frames 3", "", "'NoSuchScene' could not be loaded"},
                      BadRun{"AssetsMissing", "--assets", "", "--assets needs a value"},
                      BadRun{"AssetsNotTheGamesFiles", "--assets /tmp", "",
                             "the game's files cannot be found: /tmp holds no data/physics_layers.json"},
                      BadRun{"ScriptIsADirectory", "--script /tmp", "", "cannot read the script /tmp: is a directory"},
                      BadRun{"IntegerArgumentPast32Bits", "", "0 call LangSystem.switchButton 4294967296\n", "32-bit"},
                      BadRun{"NegativeIntegerArgumentPast32Bits", "", "0 call LangSystem.switchButton -4294967297\n",
                             "32-bit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, LinesPastTheLastFrameAreReportedAndTheRunEndsNormally) {
    // Five frames are numbered 0 to 4, so frame 5 is the first one out of reach. Such lines are
    // reported without changing the exit status, unlike the refused scripts above.
    const BinaryRun r = run("0 dump\n5 dump\n9 set SaveLoad.json.money 5\n", "--scene Main --frames 5");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("script line 2: frame 5 is past the last frame"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("script line 3: frame 9"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("script line 1:"), std::string::npos) << r.output;
}

TEST_F(RunnerTest, HelpAndVersionPrintAndExitZero) {
    const BinaryRun help = runBinary("--help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_NE(help.output.find("usage: craterrun"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("--frames N"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("--assets DIR"), std::string::npos) << help.output;
    const BinaryRun version = runBinary("--version");
    EXPECT_EQ(version.status, 0) << version.output;
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix test
    // that leaves the version text itself open.
    EXPECT_EQ(version.output.rfind("craterrun ", 0), 0u) << version.output;
}

}  // namespace
}  // namespace crtest
