#pragma once
// Headless scripts: one action a line, "FRAME ACTION ARGS...", blank lines and '#' comments allowed.
// The action runs at the start of frame FRAME (frame 0 comes right after the scene's start-up steps).
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cr {

class Runtime;

struct ScriptLine {
    int lineNumber = 0;
    long frame = 0;
    std::string action;
    std::vector<std::string> args;  // whitespace-separated words after the action
    std::string rest;               // everything after the action, trimmed (values with spaces)
};

// A line that cannot be carried out; the run stops with its line number and exit status 2.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ParsedScript {
    std::vector<ScriptLine> lines;  // in frame order, file order within a frame
    std::string error;              // "line N: ..." when the script is malformed
};

class ScriptActions {
public:
    using Action = std::function<void(Runtime&, const ScriptLine&)>;
    void add(std::string name, Action action) { actions_[std::move(name)] = std::move(action); }
    const Action* find(const std::string& name) const {
        auto it = actions_.find(name);
        return it == actions_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Action> actions_;
};

ParsedScript parseScript(const std::string& text, const ScriptActions& actions);

}  // namespace cr
