/*
 * Passes one registry through eight register functions, one for each menu component type, so a new
 * menu component needs both its include and its own call here to be registered.
 */
#include "ui/register_menus.h"

#include "ui/device_shown.h"
#include "ui/first_run_hints.h"
#include "ui/lang_system.h"
#include "ui/level_node.h"
#include "ui/main_ui.h"
#include "ui/map_ui.h"
#include "ui/setting_main.h"
#include "ui/ui_sounds.h"

namespace game {

void registerMenuComponents(cr::Registry& registry) {
    registerMainUI(registry);
    registerSettingMain(registry);
    registerMapUI(registry);
    registerLangSystem(registry);
    registerLevelNode(registry);
    registerUiSounds(registry);
    registerDeviceShown(registry);
    registerFirstRunHints(registry);
}

}  // namespace game
