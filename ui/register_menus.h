#pragma once
namespace cr {
class Registry;
}

namespace game {
// The menus outside the garage: MainUI, setting_main, MapUI and LangSystem.
void registerMenuComponents(cr::Registry& registry);
}
