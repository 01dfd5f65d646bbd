#pragma once
// The shipped assets with the tests' own scenes beside the shipped ones (tests/data/scenes: the proving
// ground, the drawing demo, the UI test scene), in a folder of the test's own; and the game run on it in
// process exactly as the binary runs it from a command line.
#include <filesystem>
#include <string>
#include <vector>

#include "run_binary.h"
#include "test_runtime.h"

namespace crtest {

// `root`/assets: every shipped folder linked, and a scenes folder linking each shipped and each test scene.
inline std::filesystem::path assetsWithTestScenes(const std::filesystem::path& root) {
    const auto shipped = cr::RuntimeConfig{}.assetDir;
    const auto assets = root / "assets";
    std::filesystem::create_directories(assets / "scenes");
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
        if (entry.path().filename() != "scenes" && !std::filesystem::exists(assets / entry.path().filename()))
            std::filesystem::create_directory_symlink(entry.path(), assets / entry.path().filename());
    for (const auto& from : {shipped / "scenes", std::filesystem::path(CRATERRUN_TEST_DATA) / "scenes"})
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (!std::filesystem::exists(assets / "scenes" / entry.path().filename()))
                std::filesystem::create_symlink(entry.path(), assets / "scenes" / entry.path().filename());
    return assets;
}

// The game's headless run of `args` (the binary's command line, without its name) on `assets`: the exit
// status the binary would give and what it would print (its log lines and its error lines).
inline BinaryRun runGameOn(const std::filesystem::path& assets, const std::vector<std::string>& args) {
    std::vector<const char*> argv{"craterrun"};
    for (const auto& a : args) argv.push_back(a.c_str());
    const cr::CommandLineResult parsed = cr::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    BinaryRun run;
    if (!parsed.line) {
        run.status = 2;
        run.output = parsed.error;
        return run;
    }
    cr::RuntimeConfig config = testConfig(parsed.line->dataDir);
    config.assetDir = assets;
    config.echoLog = true;
    if (parsed.line->seed) config.seed = *parsed.line->seed;
    config.systemLanguage = parsed.line->systemLanguage;
    cr::ScriptActions actions;
    auto runtime = makeGameRuntime(config, actions);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    run.status = cr::runGame(*runtime, *parsed.line, actions, nullptr);
    run.output = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    return run;
}

}  // namespace crtest
