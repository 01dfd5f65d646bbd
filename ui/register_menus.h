#pragma once
namespace cr {
class Registry;
}

namespace game {
// The menus outside the garage: MainUI, setting_main, MapUI, LangSystem, and the map's LevelNode.
void registerMenuComponents(cr::Registry& registry);
}
