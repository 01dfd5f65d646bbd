#pragma once
// Wires the platform's own pieces into a runtime: the built-in component types (bodies, colliders, joints,
// sprites, UI, audio), the per-scene systems, and the script actions of the presentation layer.
namespace cr {

class Registry;
class Runtime;
class ScriptActions;

void registerPlatformComponents(Registry& registry);
void installPlatform(Runtime& runtime, ScriptActions& actions);

}  // namespace cr
