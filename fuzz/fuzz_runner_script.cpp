// A runner script: parsed, then its set and call lines run against the main menu scene (other actions
// write files or end the run, so they are parsed only).
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/log.h"
#include "platform/runner/inspect.h"
#include "platform/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = fuzz::scratchDir("script");
    static fuzz::Game& g = fuzz::game(CRATERRUN_ASSET_DIR, dir / "data");
    static const bool loaded = g.runtime->loadScene("Main");
    if (!loaded) return 0;
    const cr::ParsedScript script =
        cr::parseScript(std::string(reinterpret_cast<const char*>(data), size), g.actions);
    int run = 0;
    for (const auto& line : script.lines) {
        if ((line.action != "set" && line.action != "call") || ++run > 8) continue;
        try {
            (*g.actions.find(line.action))(*g.runtime, line);
        } catch (const cr::ScriptError&) {
        }
    }
    if (g.runtime->loadPending() || g.runtime->activeScene()->name() != "Main") g.runtime->loadScene("Main");
    fuzz::endInput(g);
    return 0;
}
