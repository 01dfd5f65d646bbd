/*
 * Assembles a runtime from the platform's subsystems: component types are registered, core script
 * actions are added, and then each subsystem is installed. makePlatformRuntime() runs these steps
 * on a new runtime and hands it to the caller.
 */
#include "platform/platform_setup.h"

#include "platform/ads/ads_setup.h"
#include "platform/audio/audio_setup.h"
#include "platform/gameservices/game_services_setup.h"
#include "platform/physics/physics_setup.h"
#include "platform/registry.h"
#include "platform/runner/headless.h"
#include "platform/render/render_setup.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"
#include "platform/ui/ui_system.h"

namespace cr {

void registerPlatformComponents(Registry& registry) {
    registerPhysicsComponents(registry);
    registerRenderComponents(registry);
    registerAudioComponents(registry);
    registerUiComponents(registry);
    registerAdsComponents(registry);
    registerGameServicesComponents(registry);
}

// Does not add the core script actions or register component types, so a caller that uses it
// directly must do both itself.
void installPlatform(Runtime& runtime, ScriptActions& actions) {
    installPhysics(runtime);
    installRender(runtime, actions);
    installAudio(runtime);
    installUi(runtime, actions);
    installAds(runtime);
    installGameServices(runtime);
}

// The caller keeps the actions object, which is filled in place.
std::unique_ptr<Runtime> makePlatformRuntime(const RuntimeConfig& config, ScriptActions& actions) {
    auto runtime = std::make_unique<Runtime>(config);
    registerPlatformComponents(runtime->registry());
    addCoreScriptActions(actions);
    installPlatform(*runtime, actions);
    return runtime;
}

}  // namespace cr
