/*
 * Gets a language code into the record, reads the file of that name and publishes its texts to the
 * shared Langs and the run's text table. Start-up either reads at once in a plain loop or starts a
 * sequence that waits for the reader; a choice from the list takes the sequence too. Both ways
 * hand the result to take and, after a failed read, let fallBackToDevice change the record's
 * language and go round again. The record's code forms the file path, so it must be set before a
 * read begins.
 */
#include "ui/lang_system.h"

#include <memory>
#include <optional>

#include "level/names.h"
#include "platform/files.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/ui/text_table.h"
#include "state/save_load.h"

namespace game {
namespace {
// langArray in the header holds the same codes in the same order, so the two must change together.
constexpr std::array<const char*, 2> kListCodes{"ru_RU", "en_US"};  // the language list's entries, in order
}

Langs& LangSystem::lng(cr::GameContext& runtime) { return runtime.shared<Langs>(); }

// Only the first two characters count, in lower case: "uk-UA" gives "ru_RU", while "de_DE" and an
// empty string give "en_US".
std::string languageForDevice(const std::string& systemLanguage) {
    const std::string code = systemLanguage.substr(0, 2);
    return code == "ru" || code == "uk" || code == "be" ? "ru_RU" : "en_US";
}

int languageListEntry(const std::string& code) {
    for (size_t i = 0; i < kListCodes.size(); ++i)
        if (code == kListCodes[i]) return static_cast<int>(i);
    return -1;
}

SaveLoad* LangSystem::mainCameraSave() const {
    cr::GameObject* camera = scene().find(objects::kMainCamera);
    SaveLoad* save = camera ? camera->getComponent<SaveLoad>() : nullptr;
    if (!save) runtime().log().write("lang: no SaveLoad on an object named \"Main Camera\"; the language stays as it is");
    return save;
}

// The language list shows LanguageId, so whoever sets the language sets both.
static void setLanguage(Save& record, const std::string& code) {
    record.Language = code;
    // LanguageId counts from 1, so "en_US", entry 1, is stored as 2. A code outside the list
    // leaves the old id in place.
    if (const int entry = languageListEntry(code); entry >= 0) record.LanguageId = entry + 1;
}

void LangSystem::onStart() {
    SaveLoad* save = mainCameraSave();
    if (!save) return;
    // Only a record that has never had a language asks the device; the choice is saved with the next save.
    if (save->json.Language == "0") setLanguage(save->json, languageForDevice(runtime().systemLanguage()));
    if (!readAtOnce) {
        startSequence(LoadLocalizedTextOnAndroid());
        return;
    }
    // The text table outlives the scene, so a later scene in the same language skips the read; an
    // empty table is still filled.
    if (cr::textTable(runtime()).language() == save->json.Language && cr::textTable(runtime()).size() > 0) return;
    // Two rounds at most: once the record holds the device's language, fallBackToDevice returns
    // false and a second failed read ends the loop.
    for (;;) {
        const std::string file = "Languages/" + save->json.Language + ".json";
        if (take(*save, file, runtime().files().readNow(file)) || !fallBackToDevice(*save)) return;
    }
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

bool LangSystem::fallBackToDevice(SaveLoad& save) {
    const std::string device = languageForDevice(runtime().systemLanguage());
    if (save.json.Language == device) return false;
    runtime().log().write("lang: no language file for \"" + save.json.Language + "\"; using the device's language " + device);
    setLanguage(save.json, device);
    return true;
}

bool LangSystem::take(SaveLoad& save, const std::string& file, const cr::FileReadResult& read) {
    if (!read.ok) {
        runtime().log().write("lang: " + read.error + "; the menu texts stay as they were");
        return false;
    }
    json = read.text;
    LangsParse parsed = parseLangs(json);
    for (const auto& problem : parsed.problems)
        runtime().log().write("lang: " + file + ": " + problem + (parsed.texts ? "" : "; the menu texts stay as they were"));
    if (parsed.texts) {
        lng(runtime()) = std::move(*parsed.texts);
        cr::textTable(runtime()).replace(save.json.Language, std::move(parsed.all));
    }
    // A file that was read but did not parse also returns true, so malformed JSON keeps the old
    // texts and does not set off the fallback.
    return true;
}

cr::Sequence LangSystem::LoadLocalizedTextOnAndroid() {
    for (;;) {
        SaveLoad* save = mainCameraSave();
        if (!save) co_return;
        const std::string file = "Languages/" + save->json.Language + ".json";
        // The callback shares ownership of the result, so it has somewhere valid to write even if
        // the sequence is gone by then.
        auto result = std::make_shared<std::optional<cr::FileReadResult>>();
        runtime().files().read(file, weak_from_this(), [result](const cr::FileReadResult& read) { *result = read; });
        while (!result->has_value()) co_await cr::WaitSeconds{0};
        // The wait can span frames, so the save is looked up again and the earlier pointer is not
        // reused.
        save = mainCameraSave();
        if (!save || take(*save, file, **result) || !fallBackToDevice(*save)) co_return;
    }
}

void LangSystem::describe(cr::Registry& registry) {
    registry.add<LangSystem>("LangSystem")
        .field("readAtOnce", &LangSystem::readAtOnce)
        .readOnly("json", &LangSystem::json)
        .readOnly("langArray", &LangSystem::langArray)
        .property<std::string>("lng.play", [](const LangSystem& l) { return LangSystem::lng(l.runtime()).play; }, nullptr)
        .op("switchButton", &LangSystem::switchButton);
}

}  // namespace game
