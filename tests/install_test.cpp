// The installed game: `cmake --install` into a temporary prefix, then the installed binary run headless
// from a folder of its own; and the build's binary moved away from the build, pointed at its files with
// --assets.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/run_binary.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

namespace fs = std::filesystem;

// Matches `part` anywhere inside a line, so a longer log line still counts. `report` must be an
// object with a "log" array of strings: `operator[]` on a const json does not check for a missing
// key, so callers assert `is_object()` first.
bool logSays(const nlohmann::json& report, const std::string& part) {
    for (const auto& line : report["log"])
        if (line.get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

// Googletest builds a new fixture object for each test, so the install step runs again for each
// one and no test relies on what another left behind.
class InstalledGame : public ::testing::Test {
protected:
    void SetUp() override {
        const BinaryRun install = runShell(shellQuote(CRATERRUN_CMAKE) + " --install " + shellQuote(CRATERRUN_BUILD_DIR) +
                                           " --prefix " + shellQuote(prefix().string()));
        // A fatal failure here also makes googletest skip the test body, so no test runs against a
        // half-made prefix.
        ASSERT_EQ(install.status, 0) << install.output;
        fs::create_directories(elsewhere());
    }
    fs::path prefix() const { return dir.path() / "prefix"; }
    fs::path installedAssets() const { return prefix() / "share" / "craterrun" / "assets"; }
    fs::path elsewhere() const { return dir.path() / "somewhere" / "else"; }
    // Runs `binary` headless for 300 frames with the working directory `elsewhere()`; returns the report.
    nlohmann::json runFromElsewhere(const fs::path& binary, const std::string& extra, BinaryRun& run) const {
        const fs::path report = dir.path() / "report.json";
        // Every path here is used after the `cd`, so a relative one would be resolved against
        // `elsewhere()`. `extra` goes in unquoted, which lets it hold several arguments; the
        // caller quotes any path in it.
        run = runShell("cd " + shellQuote(elsewhere().string()) + " && " + shellQuote(binary.string()) +
                       " --headless --frames 300 --seed 3 --data-dir " + shellQuote((dir.path() / "data").string()) +
                       " --report " + shellQuote(report.string()) + " " + extra);
        // Read whatever the exit status was, so callers check `run.status` before they trust the
        // report.
        return readJsonFile(report.string());
    }
    TempDir dir;
};

TEST_F(InstalledGame, PutsTheGameItsFilesAndItsDesktopEntryUnderThePrefix) {
    EXPECT_TRUE(fs::is_regular_file(prefix() / "bin" / "craterrun"));
    // One file from each of four folders: a folder left out of the install is caught, a single
    // other file is not.
    for (const char* file : {"data/levels.json", "scenes/Main.json", "Languages/ru_RU.json", "sounds/coin.wav"})
        EXPECT_TRUE(fs::is_regular_file(installedAssets() / file)) << file;
    const std::string id = CRATERRUN_APP_ID;
    EXPECT_TRUE(fs::is_regular_file(prefix() / "share" / "applications" / (id + ".desktop")));
    EXPECT_TRUE(fs::is_regular_file(prefix() / "share" / "icons" / "hicolor" / "scalable" / "apps" / (id + ".svg")));
    EXPECT_TRUE(fs::is_regular_file(prefix() / "share" / "metainfo" / (id + ".metainfo.xml")));
    EXPECT_FALSE(fs::exists(installedAssets() / "sounds" / ".stamp")) << "the build's own marker stays behind";
}

TEST_F(InstalledGame, RunsFromAnyFolderAndOpensTheMenuFromItsOwnFiles) {
    BinaryRun run;
    const auto report = runFromElsewhere(prefix() / "bin" / "craterrun", "", run);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(report.is_object()) << run.output;
    EXPECT_EQ(report["scene"], "Main");
    EXPECT_EQ(report["frames"], 300);
    // The two checks after this one would also pass on an empty log; this one shows that the log
    // was filled.
    EXPECT_TRUE(logSays(report, "assets: " + installedAssets().string())) << run.output;
    EXPECT_FALSE(logSays(report, "missing asset")) << run.output;
    EXPECT_FALSE(logSays(report, "cannot load")) << run.output;
}

TEST_F(InstalledGame, TheBuildsBinaryMovedAwayRunsWithAssetsPointedAtItsFiles) {
    const fs::path moved = dir.path() / "moved" / "craterrun";
    // `copy_file` does not create missing parent folders.
    fs::create_directories(moved.parent_path());
    fs::copy_file(CRATERRUN_BINARY, moved);
    fs::permissions(moved, fs::perms::owner_all, fs::perm_options::add);
    BinaryRun run;
    const auto report = runFromElsewhere(moved, "--assets " + shellQuote(installedAssets().string()), run);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(report.is_object()) << run.output;
    EXPECT_EQ(report["scene"], "Main");
    EXPECT_TRUE(logSays(report, "assets: " + installedAssets().string())) << "only the folder given is read: " << run.output;

    // Started directly, without the `cd` or a report, as only the exit status and the output
    // matter. The "nothing" folder is never created, and the installed files must not be used in
    // its place.
    const BinaryRun wrong = runShell(shellQuote(moved.string()) + " --headless --frames 3 --assets " +
                                     shellQuote((dir.path() / "nothing").string()));
    EXPECT_EQ(wrong.status, 2) << wrong.output;
    EXPECT_NE(wrong.output.find("the game's files cannot be found"), std::string::npos) << wrong.output;
}

}  // namespace
}  // namespace crtest
