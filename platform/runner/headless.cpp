/*
 * Turns a command line into a played run: the script is parsed and checked in full before the
 * scene loads, then the frame loop carries out the script lines due at each frame and steps the
 * runtime. The actions reach components through the inspect functions, and quit stops the run by
 * throwing, so one catch around the loop ends it. Snapshots collect in a ReportState that the
 * runtime shares between the dump action and the final report. The report is written after a
 * normal end, a quit and a failed script line alike.
 */
#include "platform/runner/headless.h"

#include <optional>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/file_text.h"
#include "platform/files.h"
#include "platform/frame_feed.h"
#include "platform/os.h"
#include "platform/runner/inspect.h"
#include "platform/runner/report.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {
namespace {

// Set by the quit action: the run ends after the quit notification.
struct QuitRequested {};

struct ReportState {
    nlohmann::json snapshots = nlohmann::json::array();
};

void need(const ScriptLine& line, size_t min, size_t max, const char* usage) {
    if (line.args.size() < min || line.args.size() > max) throw ScriptError(std::string("usage: ") + usage);
}

// "OBJECT NAME/TYPE.MEMBER rest of line": object names may hold spaces ("Main Camera"), so the target runs
// up to the first word that contains a dot; what follows is the value or argument.
std::pair<std::string, std::string> splitTarget(const ScriptLine& line, const char* usage) {
    // For "set Main Camera/Zoom.level 3" the words are Main, Camera/Zoom.level and 3: the loop
    // stops at the second, so the target is "Main Camera/Zoom.level" and the value "3". Words are
    // rejoined with one space, so a run of spaces in a name shrinks to one.
    std::string target;
    size_t i = 0;
    for (; i < line.args.size(); ++i) {
        target += (target.empty() ? "" : " ") + line.args[i];
        if (line.args[i].find('.') != std::string::npos) break;
    }
    if (i == line.args.size()) throw ScriptError(std::string("usage: ") + usage);
    // The words before this one have no dot, so its first occurrence in the rest of the line
    // cannot lie inside them. The value is cut from the raw text and keeps its inner spacing.
    const size_t at = line.rest.find(line.args[i]) + line.args[i].size();
    const size_t begin = line.rest.find_first_not_of(" \t", at);
    return {target, begin == std::string::npos ? std::string() : line.rest.substr(begin)};
}

}  // namespace

void addCoreScriptActions(ScriptActions& actions) {
    actions.add("call", [](Runtime& rt, const ScriptLine& l) {
        const auto [target, argument] = splitTarget(l, "call TYPE.OP [ARG]");
        // A missing argument becomes JSON null, which callOperation accepts only for an operation
        // without an argument.
        callOperation(rt, target, argument.empty() ? nlohmann::json() : parseScriptValue(argument));
    });
    actions.add("set", [](Runtime& rt, const ScriptLine& l) {
        const auto [target, value] = splitTarget(l, "set TYPE.FIELD VALUE");
        // Nothing after the target counts as a missing value, so an empty string has to be written
        // as a quoted "".
        if (value.empty()) throw ScriptError("usage: set TYPE.FIELD VALUE");
        writeField(rt, target, parseScriptValue(value));
    });
    actions.add("dump", [](Runtime& rt, const ScriptLine& l) {
        need(l, 0, 0, "dump");
        rt.shared<ReportState>().snapshots.push_back(snapshot(rt));
    });
    actions.add("pause", [](Runtime& rt, const ScriptLine& l) {
        need(l, 0, 0, "pause");
        rt.notifyPause(true);
    });
    actions.add("resume", [](Runtime& rt, const ScriptLine& l) {
        need(l, 0, 0, "resume");
        rt.notifyPause(false);
    });
    actions.add("quit", [](Runtime& rt, const ScriptLine& l) {
        need(l, 0, 0, "quit");
        // The notification goes out before the throw because the catch in runGame sends none.
        rt.notifyQuit();
        throw QuitRequested{};
    });
    actions.add("load", [](Runtime& rt, const ScriptLine& l) {
        need(l, 1, 1, "load SCENE");
        if (!rt.loadScene(l.args[0])) throw ScriptError("scene '" + l.args[0] + "' could not be loaded");
    });
}

static bool writeReport(Runtime& runtime, const std::filesystem::path& file, long frames) {
    auto& state = runtime.shared<ReportState>();
    state.snapshots.push_back(snapshot(runtime));
    nlohmann::json report = {{"frames", frames},
                             {"scene", runtime.activeScene() ? runtime.activeScene()->name() : std::string()},
                             {"log", runtime.log().lines()},
                             {"snapshots", state.snapshots}};
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file);
    // With the replace handler, bytes that are not valid UTF-8 come out as replacement characters;
    // the default handler would throw and lose the report.
    out << report.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
        std::cerr << "cannot write the report to " << file << '\n';
        return false;
    }
    return true;
}

int runGame(Runtime& runtime, const CommandLine& line, ScriptActions& actions, FrameDriver* window) {
    ParsedScript script;
    if (line.script) {
        const FileText text = readRegularFile(*line.script, 16u << 20);
        if (!text.text) {
            std::cerr << "cannot read the script " << printable(line.script->string()) << ": " << text.error << '\n';
            return 2;
        }
        script = parseScript(*text.text, actions);
        if (!script.error.empty()) {
            std::cerr << "script " << printable(line.script->string()) << ": " << printable(script.error) << '\n';
            return 2;
        }
        // With 600 frames the loop runs 0 to 599, so a line for frame 600 only gets a warning. A
        // windowed run has no last frame to compare with.
        const bool headlessRun = line.headless || !window;
        for (const auto& l : script.lines)
            if (headlessRun && l.frame >= line.frames)
                std::cerr << "script line " << l.lineNumber << ": frame " << l.frame << " is past the last frame ("
                          << line.frames << " frames are run); it is not run\n";
    }
    if (!runtime.loadScene(line.scene)) {
        std::cerr << "craterrun: scene '" << printable(line.scene) << "' could not be loaded (see the log line above)\n";
        return 2;
    }

    size_t next = 0;
    long frame = 0;
    FrameGrid grid;
    int status = 0;
    const bool headless = line.headless || !window;
    // The window handles these signals itself; a headless run turns them into the quit notification.
    std::optional<StopSignals> signals;
    if (headless) signals.emplace();
    try {
        for (;; ++frame) {
            if (headless && frame >= line.frames) break;
            // Lines are sorted by frame and none is negative, so next never waits on a frame
            // already passed. The lookup below finds its action, since parseScript refused unknown
            // ones.
            while (next < script.lines.size() && script.lines[next].frame == frame) {
                const ScriptLine& l = script.lines[next++];
                try {
                    (*actions.find(l.action))(runtime, l);
                } catch (const ScriptError& e) {
                    std::cerr << "script line " << l.lineNumber << ": " << printable(e.what()) << '\n';
                    status = 2;
                    throw QuitRequested{};
                }
            }
            if (headless && StopSignals::raised()) {
                runtime.notifyQuit();  // SIGINT or SIGTERM: save and stop, as when a player closes the window
                break;
            }
            double dt = 1.0 / 60.0;
            if (!headless && !window->beginFrame(runtime, dt)) {
                runtime.notifyQuit();  // the player closed the window
                ++frame;
                break;
            }
            if (!headless) dt = grid.next(dt);
            // A frame feed has the last word on the frame length, in the window and headless
            // alike; without a value from it dt stays as set above.
            if (auto& feed = runtime.shared<FrameFeed>(); feed.beforeFrame)
                if (const auto fed = feed.beforeFrame(runtime)) dt = *fed;
            // Frames of a headless run take no real time, so a file read would finish after a number of
            // frames that depends on the machine; waiting for it keeps every headless run the same.
            if (headless) runtime.files().drain();
            runtime.frame(dt);
        }
    } catch (const QuitRequested&) {
    }
    // A failed report gives status 1 only when nothing failed before, so a script error keeps its
    // 2.
    if (line.report && !writeReport(runtime, *line.report, frame) && status == 0) status = 1;
    return status;
}

}  // namespace cr
