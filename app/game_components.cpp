#include "app/game_components.h"

#include "services/register_services.h"
#include "state/register_state.h"

void registerGameComponents(cr::Registry& registry) {
    game::registerStateComponents(registry);
    game::registerServicesComponents(registry);
}
