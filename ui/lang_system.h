#pragma once
// LangSystem: picks the menu language (the record's, or on first start the device's), reads its language
// file "Languages/" + code + ".json" through the asynchronous shipped-file reader and publishes the texts
// as the shared `lng`, which lives for the whole run; every text of the file also goes into the run's
// text table (platform/ui/text_table.h) that all screens read. The language list of the settings panel
// calls switchButton with the chosen entry. A stored language with no file falls back to the device's.
// Outside the main menu it sits on the camera with readAtOnce, so a scene opened first gets its texts
// before its first frame.
#include <array>
#include <string>

#include "platform/component.h"
#include "platform/files.h"
#include "ui/langs.h"

namespace cr {
class Registry;
class GameContext;
}  // namespace cr

namespace game {

class SaveLoad;

class LangSystem : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    // The current texts, shared by every scene of the run; all empty until a language file has been read.
    static Langs& lng(cr::GameContext& runtime);

    bool readAtOnce = false;  // read the file during set-up, unless the texts in force are already its

    void switchButton(int value);
    cr::Sequence LoadLocalizedTextOnAndroid();

    void onStart() override;

private:
    SaveLoad* mainCameraSave() const;
    // Takes a finished read of the record's language; false when the file could not be read.
    bool take(SaveLoad& save, const std::string& file, const cr::FileReadResult& read);
    // After a failed read: the device's language instead, when that is another one. False if not.
    bool fallBackToDevice(SaveLoad& save);

    std::string json;
    std::array<std::string, 2> langArray{"ru_RU", "en_US"};
};

// Russian, Ukrainian and Belarusian devices get the Russian texts; every other language the English ones.
std::string languageForDevice(const std::string& systemLanguage);
// The entry of the settings panel's language list for a language code (0 "ru_RU", 1 "en_US"); -1 if none.
int languageListEntry(const std::string& code);

}  // namespace game
