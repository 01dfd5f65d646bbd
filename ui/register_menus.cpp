#include "ui/register_menus.h"

#include "ui/lang_system.h"
#include "ui/level_locks.h"
#include "ui/main_ui.h"
#include "ui/map_ui.h"
#include "ui/setting_main.h"

namespace game {

void registerMenuComponents(cr::Registry& registry) {
    registerMainUI(registry);
    registerSettingMain(registry);
    registerMapUI(registry);
    registerLangSystem(registry);
    registerLevelLocks(registry);
}

}  // namespace game
