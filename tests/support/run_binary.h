#pragma once
// Runs the built game binary (build/craterrun) as a separate process, as scripts outside the code do.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace crtest {

struct BinaryRun {
    int status = -1;     // exit status
    std::string output;  // stdout and stderr together
};

inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command line and keeps its output and error output together.
inline BinaryRun runShell(const std::string& command) {
    BinaryRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

inline BinaryRun runBinary(const std::string& args) { return runShell(shellQuote(CRATERRUN_BINARY) + " " + args); }

inline nlohmann::json readJsonFile(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The first object of that name in a report snapshot.
inline const nlohmann::json* findObject(const nlohmann::json& snapshot, const std::string& name) {
    for (const auto& o : snapshot["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

}  // namespace crtest
