#include "app/game_components.h"

#include "state/register_state.h"

void registerGameComponents(cr::Registry& registry) {
    game::registerStateComponents(registry);
}
