#include "ui/map_ui.h"

#include "level/names.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/game_context.h"

namespace game {

void MapUI::MainButton() { runtime().requestLoad(scenes::kMain); }

void MapUI::MapOff() { object().setActive(false); }

// Called by a button outside the hidden panel (a hidden object's own components get no calls).
void MapUI::MapOn() { object().setActive(true); }

void MapUI::describe(cr::Registry& registry) {
    registry.add<MapUI>("MapUI")
        .op("MainButton", &MapUI::MainButton)
        .op("MapOff", &MapUI::MapOff)
        .op("MapOn", &MapUI::MapOn);
}

}  // namespace game
