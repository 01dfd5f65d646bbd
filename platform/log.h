#pragma once
// The game's log: one line per event, kept in memory (the headless report lists them) and echoed to stderr.
#include <string>
#include <vector>

namespace cr {

class Log {
public:
    void write(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    void setEcho(bool echo) { echo_ = echo; }

private:
    std::vector<std::string> lines_;
    bool echo_ = true;
};

}  // namespace cr
