#include "ui/setting_main.h"

#include <algorithm>

#include "level/names.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/render/animator.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/ui/dropdown.h"
#include "state/save_load.h"
#include "ui/lang_system.h"

namespace game {

void setting_main::onStart() {
    if (auto* a = object().getComponent<cr::Animator>()) anim = object().refTo(a);
    else runtime().log().write("setting_main: no Animator on '" + object().name() + "'; the panel cannot move");
    setOpen(true);

    cr::GameObject* camera = scene().find(objects::kMainCamera);
    auto* save = camera ? camera->getComponent<SaveLoad>() : nullptr;
    auto* list = lng ? lng->getComponent<cr::Dropdown>() : nullptr;
    if (!save || !list) {
        runtime().log().write("setting_main: needs a SaveLoad on \"Main Camera\" and a Dropdown in lng; the list shows no language");
        return;
    }
    list_ = list->object().refTo(list);
    save_ = save->object().refTo(save);
    showLanguageInForce();
}

// The list shows the language whose texts are in force (the record's code), so that picking the other
// entry always changes something; LanguageId only when the code is not one of the list's. Showing the
// choice is not a choice of the player's: no switchButton call.
void setting_main::showLanguageInForce() {
    auto* list = list_.get();
    auto* save = save_.get();
    if (!list || !save || list->isOpen()) return;
    const int entry = languageListEntry(save->json.Language);
    // A stored id may be any number: clamped before the arithmetic (the list clamps the index itself).
    list->setValueWithoutNotify(entry >= 0 ? entry : std::clamp(save->json.LanguageId, 1, 1000) - 1);
}

void setting_main::onFrame() { showLanguageInForce(); }

void setting_main::setOpen(bool open) {
    if (auto* a = anim.get()) a->setBool("Settings_open", open);
}

void setting_main::SettingsDown() { setOpen(true); }

void setting_main::SettingsUp() { setOpen(false); }

void setting_main::describe(cr::Registry& registry) {
    registry.add<setting_main>("setting_main")
        .field("lng", &setting_main::lng)
        .property<bool>("Settings_open",
                        [](const setting_main& s) { return s.anim && s.anim->getBool("Settings_open"); }, nullptr)
        .op("SettingsDown", &setting_main::SettingsDown)
        .op("SettingsUp", &setting_main::SettingsUp);
}

}  // namespace game
