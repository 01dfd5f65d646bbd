#pragma once
// The game's command line (scripts and tests outside the code rely on it exactly):
//   craterrun [--scene NAME] [--data-dir DIR] [--headless] [--frames N] [--script FILE] [--report FILE]
//             [--seed N] [--system-language CODE] [--replay FILE] [--renderer auto|software|accelerated]
//             [--assets DIR]
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/os.h"  // defaultDataDir

namespace cr {

struct CommandLine {
    std::string scene = "Main";
    std::filesystem::path dataDir;  // default: $XDG_DATA_HOME/craterrun, else ~/.local/share/craterrun
    bool headless = false;
    long frames = 600;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> report;
    std::optional<uint64_t> seed;
    std::string systemLanguage;
    std::optional<std::filesystem::path> replay;  // a recorded run to play again (it names its scene)
    bool help = false;     // --help: print the usage, run nothing
    bool version = false;  // --version: print the version, run nothing
    std::string renderer;  // "": the "renderer" preference, else auto (platform/window/renderer_choice.h)
    std::filesystem::path assets;  // empty: found next to the binary (platform/os.h, findAssetFolders)
};

struct CommandLineResult {
    std::optional<CommandLine> line;
    std::string error;  // set when line is empty
};

CommandLineResult parseCommandLine(int argc, const char* const* argv);
const char* usageText();
// The usage with a line on each option, for --help.
const char* helpText();

}  // namespace cr
