/*
 * Turns the program's arguments into a CommandLine, or into an error message for the first one
 * that cannot be accepted. parseCommandLine() starts from the defaults and walks the arguments
 * once from left to right, so a repeated option takes its last value. It prints nothing and starts
 * nothing: the caller acts on the flags and shows the texts kept here.
 */
#include "platform/runner/command_line.h"

#include <charconv>
#include <cstdlib>

#include "platform/window/renderer_choice.h"

namespace cr {

// Written by hand, apart from the parser: a new option has to be added here, in helpText() and in
// parseCommandLine().
const char* usageText() {
    return "usage: craterrun [--scene NAME] [--data-dir DIR] [--headless] [--frames N] [--script FILE]\n"
           "                 [--report FILE] [--seed N] [--system-language CODE] [--replay FILE]\n"
           "                 [--renderer auto|software|accelerated] [--assets DIR]\n";
}

const char* helpText() {
    return "  --scene NAME            scene to start in (default Main)\n"
           "  --data-dir DIR          where progress is kept (default $XDG_DATA_HOME/craterrun)\n"
           "  --headless              no window and no sound; 1/60 s per frame\n"
           "  --frames N              frames of a headless run (default 600)\n"
           "  --script FILE           one action a line: FRAME ACTION ARGS...\n"
           "  --report FILE           write the log and object snapshots as JSON\n"
           "  --seed N                seed of the game's random numbers\n"
           "  --system-language CODE  device language, such as ru_RU\n"
           "  --replay FILE           play a recorded run again (its level, car and input); prints how it ended\n"
           "  --renderer KIND         auto (software where OpenGL is only a software rasteriser), software\n"
           "                          or accelerated; overrides the \"renderer\" preference\n"
           "  --assets DIR            read the game's files from DIR (default: assets/ beside the program,\n"
           "                          else ../share/craterrun/assets, else the source tree it was built from)\n"
           "  --help, --version       print this text or the version and exit\n"
           "Exit status: 0 on a normal end, 1 for a replay that went another way than recorded, 2 on bad\n"
           "arguments, a scene that cannot be loaded, a bad script or a refused recording.\n";
}

// Accepts the text only if all of it is the number: "12x" stops at the x and fails, as do an empty
// text, a leading space or plus sign, and a value too large for T. After a failure `out` may still
// have changed, as "12x" leaves 12 in it.
template <class T>
static bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

CommandLineResult parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    line.dataDir = defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument whatever it looks like, so "--scene --headless" names a scene
        // "--headless". Moving i on keeps the loop from reading the value as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--scene" || arg == "--data-dir" || arg == "--frames" || arg == "--script" ||
                   arg == "--report" || arg == "--seed" || arg == "--system-language" || arg == "--renderer" ||
                   arg == "--replay" || arg == "--assets") {
            if (!value(v)) return {std::nullopt, arg + " needs a value"};
            if (arg == "--scene") {
                line.scene = v;
            } else if (arg == "--data-dir") {
                line.dataDir = v;
            } else if (arg == "--frames") {
                // A minus sign parses for a long, so negative counts need their own test; 0 is
                // accepted.
                if (!parseNumber(v, line.frames) || line.frames < 0)
                    return {std::nullopt, "--frames needs a whole number of frames, not '" + v + "'"};
            } else if (arg == "--script") {
                line.script = v;
            } else if (arg == "--assets") {
                // An empty path in line.assets means that no folder was given, so it cannot serve
                // as a value.
                if (v.empty()) return {std::nullopt, "--assets needs a folder"};
                line.assets = v;
            } else if (arg == "--replay") {
                line.replay = v;
            } else if (arg == "--report") {
                line.report = v;
            } else if (arg == "--seed") {
                uint64_t seed = 0;
                // The type is unsigned, so "-1" is refused by the parse itself.
                if (!parseNumber(v, seed)) return {std::nullopt, "--seed needs a whole number, not '" + v + "'"};
                line.seed = seed;
            } else if (arg == "--renderer") {
                // Only checked here; the text is stored as given.
                if (!parseRendererMode(v))
                    return {std::nullopt, "--renderer needs auto, software or accelerated, not '" + v + "'"};
                line.renderer = v;
            } else {
                // Left for --system-language: an option added to the list above without its own
                // branch would end up here.
                line.systemLanguage = v;
            }
        } else {
            return {std::nullopt, "unknown argument '" + arg + "'"};
        }
    }
    // Reached with --help or --version too, since these do not stop the loop: "--help --other" is
    // still an error.
    return {line, {}};
}

}  // namespace cr
