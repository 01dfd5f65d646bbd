/*
 * Registers SaveLoad by name, tying two fields and its load and save methods to the strings that
 * stand for them.
 */
#include "state/register_state.h"

#include "platform/registry.h"
#include "state/save_codec.h"
#include "state/save_load.h"

namespace game {

void registerStateComponents(cr::Registry& registry) {
    registry.add<SaveLoad>("SaveLoad")
        .field("json", &SaveLoad::json)
        .field("car", &SaveLoad::car)
        .op("LoadGame", &SaveLoad::LoadGame)
        .op("SaveGame", &SaveLoad::SaveGame);
}

}  // namespace game
