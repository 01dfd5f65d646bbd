/*
 * Parses a script text into lines ordered by frame. Each line is split, its frame number is
 * checked and its action looked up, and the first fault ends parsing with a message, so a caller
 * must look at error before it uses lines.
 */
#include "platform/runner/script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace cr {

static std::string trim(const std::string& s) {
    // Files with Windows line ends leave a \r on each line that getline returns.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

ParsedScript parseScript(const std::string& text, const ScriptActions& actions) {
    ParsedScript out;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        std::istringstream words(line);
        std::string frameText, action;
        words >> frameText >> action;
        ScriptLine parsed;
        parsed.lineNumber = number;
        const char* end = frameText.data() + frameText.size();
        // The whole word must be a number: 12x stops early at ptr, and -3 is parsed and then
        // refused.
        auto [ptr, ec] = std::from_chars(frameText.data(), end, parsed.frame);
        if (ec != std::errc() || ptr != end || parsed.frame < 0) {
            out.error = "line " + std::to_string(number) + ": '" + frameText + "' is not a frame number";
            return out;
        }
        if (action.empty()) {
            out.error = "line " + std::to_string(number) + ": no action after the frame number";
            return out;
        }
        if (!actions.find(action)) {
            out.error = "line " + std::to_string(number) + ": unknown action '" + action + "'";
            return out;
        }
        parsed.action = action;
        for (std::string w; words >> w;) parsed.args.push_back(w);
        // For "30 set Car.name Big  Red" args holds three words, while rest keeps both spaces. The
        // search starts behind the frame number, so digits there cannot match an action.
        const size_t at = line.find(action, frameText.size());
        parsed.rest = trim(line.substr(at + action.size()));
        out.lines.push_back(std::move(parsed));
    }
    // A plain sort could swap two actions of one frame.
    std::stable_sort(out.lines.begin(), out.lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    return out;
}

}  // namespace cr
