#include "ui/lang_system.h"

#include <memory>
#include <optional>

#include "platform/files.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "state/save_load.h"

namespace game {

Langs& LangSystem::lng(cr::Runtime& runtime) { return runtime.shared<Langs>(); }

std::string languageForDevice(const std::string& systemLanguage) {
    const std::string code = systemLanguage.substr(0, 2);
    return code == "ru" || code == "uk" || code == "be" ? "ru_RU" : "en_US";
}

SaveLoad* LangSystem::mainCameraSave() const {
    cr::GameObject* camera = scene().find("Main Camera");
    SaveLoad* save = camera ? camera->getComponent<SaveLoad>() : nullptr;
    if (!save) runtime().log().write("lang: no SaveLoad on an object named \"Main Camera\"; the language stays as it is");
    return save;
}

void LangSystem::onStart() {
    SaveLoad* save = mainCameraSave();
    if (!save) return;
    // Only a record that has never had a language asks the device; the choice is saved with the next save.
    if (save->json.Language == "0") save->json.Language = languageForDevice(runtime().systemLanguage());
    startSequence(LoadLocalizedTextOnAndroid());
}

void LangSystem::switchButton(int value) {
    if (value < 0 || value >= static_cast<int>(langArray.size())) {
        runtime().log().write("lang: the language list has no entry " + std::to_string(value) + "; nothing changed");
        return;
    }
    auto* save = object().getComponent<SaveLoad>();
    if (!save) {
        runtime().log().write("lang: LangSystem needs a SaveLoad on its own object; the language stays as it is");
        return;
    }
    if (value <= 1) save->json.LanguageId = value + 1;
    save->json.Language = langArray[static_cast<size_t>(value)];
    save->SaveGame();
    startSequence(LoadLocalizedTextOnAndroid());
}

cr::Sequence LangSystem::LoadLocalizedTextOnAndroid() {
    SaveLoad* save = mainCameraSave();
    if (!save) co_return;
    const std::string file = "Languages/" + save->json.Language + ".json";
    auto result = std::make_shared<std::optional<cr::FileReadResult>>();
    runtime().files().read(file, weak_from_this(), [result](const cr::FileReadResult& read) { *result = read; });
    while (!result->has_value()) co_await cr::WaitSeconds{0};

    const cr::FileReadResult& read = **result;
    if (!read.ok) {
        runtime().log().write("lang: " + read.error + "; the menu texts stay as they were");
        co_return;
    }
    json = read.text;
    LangsParse parsed = parseLangs(json);
    for (const auto& problem : parsed.problems)
        runtime().log().write("lang: " + file + ": " + problem + (parsed.texts ? "" : "; the menu texts stay as they were"));
    if (parsed.texts) lng(runtime()) = std::move(*parsed.texts);
}

void registerLangSystem(cr::Registry& registry) {
    registry.add<LangSystem>("LangSystem")
        .readOnly("json", &LangSystem::json)
        .readOnly("langArray", &LangSystem::langArray)
        .property<std::string>("lng.play", [](const LangSystem& l) { return LangSystem::lng(l.runtime()).play; }, nullptr)
        .op("switchButton", &LangSystem::switchButton);
}

}  // namespace game
