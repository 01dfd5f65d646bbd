#pragma once
// The game's log: one line per event, kept in memory (the headless report lists them) and echoed to stderr.
// Lines quote file contents, so every line is made printable first: control characters and bytes that are
// not valid UTF-8 are shown as escapes (\x1b, \xff), never sent raw to the terminal.
#include <string>
#include <string_view>
#include <vector>

namespace cr {

// The text with each control character and each byte outside a valid UTF-8 sequence written as \xNN
// (a backslash itself stays as it is).
std::string printable(std::string_view text);

class Log {
public:
    void write(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    void setEcho(bool echo) { echo_ = echo; }
    void clear() { lines_.clear(); }  // long runs (fuzzing, soaks) that do not need the history

private:
    std::vector<std::string> lines_;
    bool echo_ = true;
};

}  // namespace cr
