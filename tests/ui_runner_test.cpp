// The runner's `press` and `release` script actions, through the game's own command-line run (in process, so
// that it can read the tests' scene UiTest).
#include <gtest/gtest.h>

#include "support/run_binary.h"
#include "support/test_assets.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

class UiRunnerTest : public ::testing::Test {
protected:
    // Each call reuses the same script, data and report paths in the fixture's temporary
    // directory, so a test that runs several scripts must read each report before starting the
    // next run.
    BinaryRun run(const std::string& script) {
        writeFile(dir_.path() / "script.txt", script);
        return runGameOn(assetsWithTestScenes(dir_.path()),
                         {"--headless", "--scene", "UiTest", "--frames", "8", "--data-dir", (dir_.path() / "data").string(),
                          "--script", (dir_.path() / "script.txt").string(), "--report", report()});
    }
    std::string report() const { return (dir_.path() / "report.json").string(); }

    // Returns a reference into the snapshot, which must outlive it. A missing object or component
    // gives a shared null, static so that it can be returned by reference; looking up a key in it
    // throws, which fails the test.
    static const nlohmann::json& component(const nlohmann::json& snapshot, const std::string& object,
                                           const std::string& type) {
        static const nlohmann::json none;
        const nlohmann::json* o = findObject(snapshot, object);
        if (!o || !(*o)["components"].contains(type)) return none;
        return (*o)["components"][type];
    }

private:
    TempDir dir_;
};

TEST_F(UiRunnerTest, PressAndReleaseActThroughTheButton) {
    const BinaryRun r = run("1 press Pedal\n2 dump\n3 release /UI/Pedal\n4 dump\n5 press Hidden\n");
    // The run ends with 0 although its last action, pressing Hidden, is refused: a hidden button
    // only leaves a line in the log, whereas a missing one ends the run with 2.
    ASSERT_EQ(r.status, 0) << r.output;
    const nlohmann::json rep = readJsonFile(report());
    ASSERT_GE(rep["snapshots"].size(), 2u);
    const auto& held = rep["snapshots"][0];
    EXPECT_EQ(component(held, "Pedal", "Button")["pressed"], true);
    EXPECT_EQ(component(held, "Bar", "Slider")["value"], 0.5);
    // The dump falls on frame 2, between press and release, so the list has not moved yet: a press
    // alone is no click.
    EXPECT_EQ(component(held, "List", "Dropdown")["value"], 0);

    const auto& released = rep["snapshots"][1];
    EXPECT_EQ(component(released, "Pedal", "Button")["pressed"], false);
    EXPECT_EQ(component(released, "Bar", "Slider")["value"], 0.25);
    EXPECT_EQ(component(released, "List", "Dropdown")["value"], 1) << "the release was a click";

    // The hidden menu's button is found but cannot be pressed, as for a player.
    EXPECT_EQ(component(rep["snapshots"].back(), "Bar", "Slider")["value"], 0.25);
    bool noted = false;
    for (const auto& line : rep["log"]) noted |= line.get<std::string>().find("/UI/Menu/Hidden: the button is hidden") != std::string::npos;
    EXPECT_TRUE(noted) << rep["log"].dump();
}

TEST_F(UiRunnerTest, AMissingButtonStopsTheScript) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"1 press Nowhere\n", "no object 'Nowhere'"},
        {"1 release /UI/Nowhere\n", "no object '/UI/Nowhere'"},
        {"1 press Bar\n", "'Bar' has no Button"},
        {"1 press\n", "usage: press OBJECT"},
    };
    for (const Case& c : cases) {
        // The second line is a probe: had the script gone on after the failing action, Pedal would
        // be pressed in the last snapshot. The script has no dump, so this relies on the report
        // holding a snapshot even after a failed run.
        const BinaryRun r = run(std::string(c.script) + "2 press Pedal\n");
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        const nlohmann::json rep = readJsonFile(report());
        EXPECT_EQ(component(rep["snapshots"].back(), "Pedal", "Button")["pressed"], false) << "the script stopped there";
    }
}

}  // namespace
}  // namespace crtest
