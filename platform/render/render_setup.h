#pragma once
// Wires rendering and animation into a runtime: the component types (SpriteRenderer, TerrainRenderer,
// OrthoCamera, Animator), each scene's render world and animation system, and the "shot FILE.png" script
// action (the current frame off-screen at 1280 × 720).
namespace cr {

class Registry;
class Runtime;
class ScriptActions;

void registerRenderComponents(Registry& registry);
void installRender(Runtime& runtime, ScriptActions& actions);

}  // namespace cr
