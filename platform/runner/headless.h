#pragma once
// Runs the game from a command line: headless (every frame 1/60 s, no window, no sound device) or in the
// window, with an optional script and report. Returns the process exit status: 0 normal end, 2 bad
// arguments or a bad script.
#include "platform/runner/command_line.h"
#include "platform/runner/script.h"

namespace cr {

class Runtime;

// The built-in actions: call, set, dump, pause, resume, quit, load. The presentation layer adds press,
// release and shot.
void addCoreScriptActions(ScriptActions& actions);

// Drives frames; `nextFrame` returns false to stop (the window closed). The default is the headless loop.
struct FrameDriver {
    virtual ~FrameDriver() = default;
    virtual bool beginFrame(Runtime& runtime, double& unscaledDt) = 0;  // false: the player closed the window
};

int runGame(Runtime& runtime, const CommandLine& line, ScriptActions& actions, FrameDriver* window);

}  // namespace cr
