#include "app/game_components.h"

#include "level/register_level.h"
#include "services/register_services.h"
#include "state/register_state.h"
#include "vehicle/register_vehicle.h"

void registerGameComponents(cr::Registry& registry) {
    game::registerStateComponents(registry);
    game::registerVehicleComponents(registry);
    game::registerLevelComponents(registry);
    game::registerServicesComponents(registry);
}
