#pragma once
// Wires the platform's own pieces into a runtime: the built-in component types (bodies, colliders, joints,
// sprites, UI, audio), the per-scene systems, and the script actions of the presentation layer.
#include <memory>

namespace cr {

class Registry;
class Runtime;
class ScriptActions;
struct RuntimeConfig;

void registerPlatformComponents(Registry& registry);
void installPlatform(Runtime& runtime, ScriptActions& actions);

// A runtime with the platform's component types, systems and script actions (core ones included) and no
// game components: what platform tests and benchmarks run on, and what the game builds on.
std::unique_ptr<Runtime> makePlatformRuntime(const RuntimeConfig& config, ScriptActions& actions);

}  // namespace cr
