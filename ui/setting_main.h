#pragma once
// setting_main: the main menu's settings panel. Its animator's bool "Settings_open" picks the panel's
// pose (the animation controller decides what each value looks like); at start it is true, and the
// language list shows the record's language.
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Animator;
class Dropdown;
class Registry;
}  // namespace cr

namespace game {

class SaveLoad;

class setting_main : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    cr::ObjectRef lng;  // the language list (a Dropdown): entry 0 "ru_RU", entry 1 "en_US"

    void SettingsDown();
    void SettingsUp();

    void onStart() override;
    void onFrame() override;

private:
    void setOpen(bool open);

    void showLanguageInForce();

    cr::Ref<cr::Animator> anim;
    cr::Ref<cr::Dropdown> list_;
    cr::Ref<SaveLoad> save_;
};

}  // namespace game
