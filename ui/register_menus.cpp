#include "ui/register_menus.h"

#include "ui/lang_system.h"
#include "ui/level_node.h"
#include "ui/main_ui.h"
#include "ui/map_ui.h"
#include "ui/setting_main.h"

namespace game {

void registerMenuComponents(cr::Registry& registry) {
    registerMainUI(registry);
    registerSettingMain(registry);
    registerMapUI(registry);
    registerLangSystem(registry);
    registerLevelNode(registry);
}

}  // namespace game
