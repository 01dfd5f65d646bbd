// Crater Run: parses the command line, builds the runtime with every component type, and runs the game.
#include <cstdio>
#include <random>

// The game's version, printed by --version.
constexpr const char* kCraterRunVersion = "0.9.0";

#include "app/game_components.h"
#include "platform/platform_setup.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/window/window_driver.h"

int main(int argc, char** argv) {
    const cr::CommandLineResult parsed = cr::parseCommandLine(argc, argv);
    if (!parsed.line) {
        std::fprintf(stderr, "craterrun: %s\n%s", parsed.error.c_str(), cr::usageText());
        return 2;
    }
    const cr::CommandLine& line = *parsed.line;
    if (line.help) {
        std::printf("%s%s", cr::usageText(), cr::helpText());
        return 0;
    }
    if (line.version) {
        std::printf("craterrun %s\n", kCraterRunVersion);
        return 0;
    }
    cr::RuntimeConfig config;
    config.dataDir = line.dataDir;
    config.headless = line.headless;
    config.seed = line.seed ? *line.seed : std::random_device{}();
    config.systemLanguage = line.systemLanguage;

    cr::ScriptActions actions;
    auto game = makeGameRuntime(config, actions);
    cr::Runtime& runtime = *game;

    if (line.headless) return cr::runGame(runtime, line, actions, nullptr);
    std::string error;
    auto window = cr::WindowDriver::open(runtime, line.renderer, error);
    if (!window) {
        std::fprintf(stderr, "craterrun: no display can be opened (%s); use --headless to run without one\n",
                     error.c_str());
        return 1;
    }
    return cr::runGame(runtime, line, actions, window.get());
}
