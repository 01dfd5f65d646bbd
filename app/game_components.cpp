#include "app/game_components.h"

#include "actors/register_actors.h"
#include "level/attempt_tape.h"
#include "level/register_level.h"
#include "platform/platform_setup.h"
#include "platform/runtime.h"
#include "services/register_play_services.h"
#include "services/register_services.h"
#include "state/register_state.h"
#include "ui/register_menus.h"
#include "ui/register_ui.h"
#include "vehicle/register_vehicle.h"

void registerGameComponents(cr::Registry& registry) {
    game::registerStateComponents(registry);
    game::registerVehicleComponents(registry);
    game::registerLevelComponents(registry);
    game::registerServicesComponents(registry);
    game::registerUiComponents(registry);
    game::registerPlayServicesComponents(registry);
    game::registerMenuComponents(registry);
    game::registerActorComponents(registry);
}

std::unique_ptr<cr::Runtime> makeGameRuntime(const cr::RuntimeConfig& config, cr::ScriptActions& actions) {
    auto runtime = cr::makePlatformRuntime(config, actions);
    registerGameComponents(runtime->registry());
    game::AttemptTape::install(*runtime);
    return runtime;
}
