// Crater Run: parses the command line, builds the runtime with every component type, and runs the game.
#include <cstdio>
#include <random>

#include "app/game_components.h"
#include "level/attempt_tape.h"
#include "platform/asset_source.h"
#include "platform/folder_asset_source.h"
#include "platform/os.h"
#include "platform/platform_setup.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/window/window_driver.h"
#include "state/game_version.h"

// Exit status: 2 when the command line, the asset folders or the replay file cannot be used, 1
// when no display opens or a headless replay stops early or differs, otherwise what runGame
// returns, or 0 after help and version.
int main(int argc, char** argv) {
    const cr::CommandLineResult parsed = cr::parseCommandLine(argc, argv);
    if (!parsed.line) {
        std::fprintf(stderr, "craterrun: %s\n%s", parsed.error.c_str(), cr::usageText());
        return 2;
    }
    // A mutable copy, because a replay overwrites the scene and frame count further down.
    cr::CommandLine line = *parsed.line;
    // Help and version are answered before the asset search, so both work where the game's files
    // are absent.
    if (line.help) {
        std::printf("%s%s", cr::usageText(), cr::helpText());
        return 0;
    }
    if (line.version) {
        std::printf("craterrun %s\n", game::kGameVersion);
        return 0;
    }
    std::string why;
    const auto assetFolders = cr::findAssetFolders(line.assets, why);
    if (assetFolders.empty()) {
        std::fprintf(stderr, "craterrun: the game's files cannot be found: %s; point --assets at them\n", why.c_str());
        return 2;
    }
    cr::RuntimeConfig config;
    config.assetSource = std::make_shared<cr::FolderAssetSource>(assetFolders);
    config.dataDir = line.dataDir;
    config.cacheDir = cr::defaultCacheDir();
    config.headless = line.headless;
    // The test is for presence, not value, so an explicit seed of 0 is used as given.
    config.seed = line.seed ? *line.seed : std::random_device{}();
    config.systemLanguage = line.systemLanguage;

    // Declared ahead of the runtime that is built with it, so it is destroyed after it.
    cr::ScriptActions actions;
    auto game = makeGameRuntime(config, actions);
    cr::Runtime& runtime = *game;
    runtime.log().write("assets: " + runtime.assets().describe());

    if (line.replay) {  // the recording names the level; a headless replay runs exactly its frames
        game::DecodedRecording read = game::AttemptTape::readFile(*line.replay);
        if (!read.run) {
            std::fprintf(stderr, "craterrun: the replay %s is refused: %s\n", line.replay->string().c_str(),
                         read.error.c_str());
            return 2;
        }
        // Scene and frame count are read out first, since the next step moves the run into the
        // tape.
        line.scene = read.run->scene;
        line.frames = read.run->frames();
        game::AttemptTape::of(runtime).queueReplay(std::move(*read.run));
    }
    if (line.headless) {
        const int status = cr::runGame(runtime, line, actions, nullptr);
        // A failed run keeps its own status; the replay verdict below applies just to runs that
        // ended with 0.
        if (!line.replay || status != 0) return status;
        auto& tape = game::AttemptTape::of(runtime);
        // No outcome means the recording never finished, which is reported apart from one that
        // finished differently.
        if (!tape.replayOutcome()) {
            std::fprintf(stderr, "craterrun: the replay did not run to its end\n");
            return 1;
        }
        const auto& o = *tape.replayOutcome();
        // Nine significant digits tell any two different single-precision values apart, so small
        // drift shows.
        std::printf("replay: %s, earned %d, progress %.9g, car at (%.9g, %.9g) after %.9g s: %s\n", o.reason.c_str(),
                    o.earned, o.progress, o.carX, o.carY, o.seconds,
                    tape.replayMatched() ? "as recorded" : "NOT as recorded");
        return tape.replayMatched() ? 0 : 1;
    }
    std::string error;
    // Created after the runtime, so it is destroyed first on return.
    auto window = cr::WindowDriver::open(runtime, line.renderer, error);
    if (!window) {
        std::fprintf(stderr, "craterrun: no display can be opened (%s); use --headless to run without one\n",
                     error.c_str());
        return 1;
    }
    return cr::runGame(runtime, line, actions, window.get());
}
