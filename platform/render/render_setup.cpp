/*
 * Binds string names to component members and hooks drawing into a runtime. One function fills a
 * registry with a name and member pointers for each component type; the other adds a callback for
 * scene setup and a script action. The two share no state and neither calls the other. Errors in
 * the script action leave as ScriptError, with a text meant for the script's writer.
 */
#include "platform/render/render_setup.h"

#include "platform/registry.h"
#include "platform/render/animation_system.h"
#include "platform/render/animator.h"
#include "platform/render/color_codec.h"
#include "platform/render/offscreen.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/render_world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/terrain_renderer.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

void registerRenderComponents(Registry& registry) {
    registry.add<SpriteRenderer>("SpriteRenderer")
        .field("sprite", &SpriteRenderer::sprite)
        .field("size", &SpriteRenderer::size)
        .field("color", &SpriteRenderer::color)
        .field("order", &SpriteRenderer::order)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("pivot", &SpriteRenderer::pivot)
        .field("renderingLayerMask", &SpriteRenderer::renderingLayerMask);
    registry.add<TerrainRenderer>("TerrainRenderer")
        .field("earth", &TerrainRenderer::earth)
        .field("grass", &TerrainRenderer::grass)
        .field("grassWidth", &TerrainRenderer::grassWidth)
        .field("surface", &TerrainRenderer::surface)
        .field("bottom", &TerrainRenderer::bottom)
        .field("order", &TerrainRenderer::order);
    registry.add<OrthoCamera>("OrthoCamera")
        .field("orthographicSize", &OrthoCamera::orthographicSize)
        .field("background", &OrthoCamera::background)
        .field("cullingMask", &OrthoCamera::cullingMask);
    // The state is computed, not stored under a member pointer like the fields above: the getter
    // asks the animator for currentState() at each read, and no setter is given.
    registry.add<Animator>("Animator")
        .field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .property<std::string>("state", [](const Animator& a) { return a.currentState(); }, nullptr);
}

void installRender(Runtime& runtime, ScriptActions& actions) {
    // Both calls are made for their side effect and the returned references are dropped.
    // RenderWorld::of attaches a world only if the scene has none, so later calls get the same
    // one.
    runtime.addSceneSetup([](Scene& scene) {
        RenderWorld::of(scene);
        AnimationSystem::of(scene);
    });
    // The order matters: ok() is checked before anything is drawn, and render() fills the picture
    // that savePng() then writes. A failed write to a.png throws "cannot write the shot a.png: "
    // followed by the reason savePng left in error.
    actions.add("shot", [](Runtime& rt, const ScriptLine& line) {
        if (line.rest.empty()) throw ScriptError("usage: shot FILE.png");
        OffscreenRenderer& shot = shotRenderer(rt);
        if (!shot.ok()) throw ScriptError("no off-screen renderer for the shot");
        shot.render(rt.activeScene());
        std::string error;
        if (!shot.savePng(line.rest, error)) throw ScriptError("cannot write the shot " + line.rest + ": " + error);
    });
}

}  // namespace cr
