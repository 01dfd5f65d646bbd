#pragma once
// MapUI: the level map's panel. Back to the main menu, and hiding or showing the panel it sits on.
#include "platform/component.h"

namespace cr {
class Registry;
}

namespace game {

class MapUI : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    void MainButton();
    void MapOff();
    void MapOn();
};

}  // namespace game
