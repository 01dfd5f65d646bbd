#pragma once
// LangSystem: picks the menu language (the record's, or on first start the device's), reads its language
// file "Languages/" + code + ".json" through the asynchronous shipped-file reader and publishes the texts
// as the shared `lng`, which lives for the whole run. The language list of the settings panel calls
// switchButton with the chosen entry.
#include <array>
#include <string>

#include "platform/component.h"
#include "ui/langs.h"

namespace cr {
class Registry;
class Runtime;
}  // namespace cr

namespace game {

class SaveLoad;

class LangSystem : public cr::Component {
public:
    // The current texts, shared by every scene of the run; all empty until a language file has been read.
    static Langs& lng(cr::Runtime& runtime);

    void switchButton(int value);
    cr::Sequence LoadLocalizedTextOnAndroid();

    void onStart() override;

private:
    friend void registerLangSystem(cr::Registry& registry);
    SaveLoad* mainCameraSave() const;

    std::string json;
    std::array<std::string, 2> langArray{"ru_RU", "en_US"};
};

// Russian, Ukrainian and Belarusian devices get the Russian texts; every other language the English ones.
std::string languageForDevice(const std::string& systemLanguage);

void registerLangSystem(cr::Registry& registry);

}  // namespace game
