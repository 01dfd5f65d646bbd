#pragma once
// MapUI: the level map's panel. Back to the main menu, and hiding or showing the panel it sits on.
#include "platform/component.h"

namespace cr {
class Registry;
}

namespace game {

class MapUI : public cr::Component {
public:
    void MainButton();
    void MapOff();
    void MapOn();
};

void registerMapUI(cr::Registry& registry);

}  // namespace game
