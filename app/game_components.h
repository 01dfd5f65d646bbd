#pragma once
// Every component type of the game, by the names scene files use, and a runtime wired with all of them.
#include <memory>

namespace cr {
class Registry;
class Runtime;
class ScriptActions;
struct RuntimeConfig;
}  // namespace cr

void registerGameComponents(cr::Registry& registry);

// A runtime as the game binary builds it: every platform and game component type registered, the
// platform's systems installed, and the script actions (core and presentation) added to `actions`.
std::unique_ptr<cr::Runtime> makeGameRuntime(const cr::RuntimeConfig& config, cr::ScriptActions& actions);
