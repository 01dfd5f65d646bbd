// The menu language: the first-start choice from the device, the stored choice, the language list, and
// language files that are incomplete, missing or broken — through the real runtime and the main menu.
#include "support/menu_fixture.h"

namespace {

using crtest::MenuFixture;
using crtest::writeFile;

// What the main menu shows after a first start (no stored record) on a device.
struct DeviceCase {
    const char* name;
    const char* systemLanguage;
    std::optional<std::string> storedLanguage;  // none: a first start
    const char* expectedLanguage;
    const char* expectedPlay;
};

class FirstStart : public MenuFixture, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(FirstStart, PicksTheLanguageFromTheDeviceOnlyWhileNoneIsChosen) {
    const DeviceCase& c = GetParam();
    start(c.systemLanguage);
    std::optional<game::Save> record;
    if (c.storedLanguage) {
        record = game::Save{};
        record->Language = *c.storedLanguage;
    }
    load("Main", record);
    settle();

    EXPECT_EQ(store().json.Language, c.expectedLanguage);
    EXPECT_EQ(lng().play, c.expectedPlay);
    EXPECT_EQ(caption("/Canvas/Play"), c.expectedPlay);
    // The automatic choice waits for the next save. It moves the list position with it (LanguageId), so
    // the list never names a language other than the one in force; a stored choice keeps its own.
    EXPECT_EQ(stored().Language, c.storedLanguage ? *c.storedLanguage : std::string("0"));
    EXPECT_EQ(store().json.LanguageId, c.storedLanguage ? 2 : game::languageListEntry(c.expectedLanguage) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, FirstStart,
    ::testing::Values(DeviceCase{"Ukrainian", "uk_UA", std::nullopt, "ru_RU", "Играть"},
                      DeviceCase{"Belarusian", "be_BY", std::nullopt, "ru_RU", "Играть"},
                      DeviceCase{"Russian", "ru_RU", std::nullopt, "ru_RU", "Играть"},
                      DeviceCase{"German", "de_DE", std::nullopt, "en_US", "Play"},
                      DeviceCase{"StoredEnglishOnARussianDevice", "ru_RU", std::string("en_US"), "en_US", "Play"},
                      DeviceCase{"StoredRussianOnAGermanDevice", "de_DE", std::string("ru_RU"), "ru_RU", "Играть"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuFixture, PickingAnEntryOfTheListSavesTheLanguageAndLoadsItsTexts) {
    start("de_DE");
    load("Main");
    settle();
    ASSERT_EQ(lng().settings, "Settings");

    // Through the list, as the player picks: entry 0 is Russian.
    get<cr::Dropdown>("/Canvas/SettingsPanel/LanguageField/Language").setValue(0);
    EXPECT_EQ(stored().LanguageId, 1);
    EXPECT_EQ(stored().Language, "ru_RU");
    settle();
    EXPECT_EQ(lng().play, "Играть");
    EXPECT_EQ(lng().settings, "Настройки");
    EXPECT_EQ(caption("/Canvas/Settings"), "Настройки");

    get<game::LangSystem>("/Main Camera").switchButton(1);
    EXPECT_EQ(stored().LanguageId, 2);
    EXPECT_EQ(stored().Language, "en_US");
    settle();
    EXPECT_EQ(caption("/Canvas/Play"), "Play");
}

// A first start on a Russian device: the list names Russian, the language in force, so picking English
// is a change and takes effect.
TEST_F(MenuFixture, AFirstStartOnARussianDeviceListsRussianAndPickingEnglishTakesEffect) {
    start("ru_RU");
    load("Main");
    settle();
    auto& list = get<cr::Dropdown>("/Canvas/SettingsPanel/LanguageField/Language");
    EXPECT_EQ(list.getValue(), 0);
    EXPECT_EQ(caption("/Canvas/Play"), "Играть");

    list.setValue(1);  // as the player picks
    settle();
    EXPECT_EQ(stored().Language, "en_US");
    EXPECT_EQ(stored().LanguageId, 2);
    EXPECT_EQ(caption("/Canvas/Play"), "Play");
    EXPECT_EQ(list.getValue(), 1);
    EXPECT_EQ(get<cr::Text>("/Canvas/Cloud/Label").text, "Cloud");
}

struct NoFileCase {
    const char* name;
    const char* systemLanguage;
    const char* stored;
    const char* expectedLanguage;
    const char* expectedPlay;
    const char* expectedSettings;
};

class StoredCodeWithoutFile : public MenuFixture, public ::testing::WithParamInterface<NoFileCase> {};

// A stored code no file exists for is treated as a first start: the device's language, logged, and the
// menu never stays blank.
TEST_P(StoredCodeWithoutFile, FallsBackToTheDevicesLanguageAndSaysSo) {
    const NoFileCase& c = GetParam();
    start(c.systemLanguage);
    game::Save record;
    record.Language = c.stored;
    load("Main", record);
    settle();
    settle();  // the read of the stored code fails; then the device's file is read
    EXPECT_EQ(store().json.Language, c.expectedLanguage);
    EXPECT_EQ(store().json.LanguageId, game::languageListEntry(c.expectedLanguage) + 1);
    EXPECT_EQ(caption("/Canvas/Play"), c.expectedPlay);
    EXPECT_EQ(caption("/Canvas/Settings"), c.expectedSettings);
    EXPECT_FALSE(caption("/Canvas/Music").empty());
    EXPECT_FALSE(caption("/Canvas/Sound").empty());
    EXPECT_EQ(get<cr::Dropdown>("/Canvas/SettingsPanel/LanguageField/Language").getValue(),
              game::languageListEntry(c.expectedLanguage));
    EXPECT_TRUE(logHas(std::string("no language file for \"") + c.stored + "\"; using the device's language " +
                       c.expectedLanguage));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StoredCodeWithoutFile,
    ::testing::Values(NoFileCase{"GermanOnAGermanDevice", "de_DE", "de_DE", "en_US", "Play", "Settings"},
                      NoFileCase{"EmptyOnARussianDevice", "ru_RU", "", "ru_RU", "Играть", "Настройки"},
                      NoFileCase{"FrenchOnAUkrainianDevice", "uk_UA", "fr_FR", "ru_RU", "Играть", "Настройки"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuFixture, AnEntryTheListDoesNotHaveChangesNothing) {
    load("Main", game::Save{});
    settle();
    const std::string before = runtime->prefs().get("Save");
    get<game::LangSystem>("/Main Camera").switchButton(2);
    get<game::LangSystem>("/Main Camera").switchButton(-1);
    EXPECT_EQ(runtime->prefs().get("Save"), before);
    EXPECT_TRUE(logHas("the language list has no entry 2"));
}

TEST_F(MenuFixture, TheTextsOutliveTheMainMenu) {
    start("ru_RU");
    load("Main");
    settle();
    load("Map");
    frames(2);
    EXPECT_EQ(lng().play, "Играть");
}

// Language files of the test's own, next to the shipped scenes.
class LanguageFiles : public MenuFixture {
protected:
    void SetUp() override { assets = assetsWithOwn({"Languages"}); }
    void writeLanguage(const std::string& code, const std::string& text) {
        writeFile(assets / "Languages" / (code + ".json"), text);
    }
    // The main menu with a record whose language is `code`, after texts from an earlier load.
    void openWith(const std::string& code) {
        start("en_US", assets);
        lng() = earlier;
        game::Save record;
        record.Language = code;
        load("Main", record);
        settle();
    }

    std::filesystem::path assets;
    const game::Langs earlier{"m", "s", "l", "p", "mt", "mf", "st", "sf"};
};

TEST_F(LanguageFiles, AFileWithoutLangLoadsEveryOtherCaption) {
    writeLanguage("ru_RU", R"({"menu": "Меню", "settings": "Настройки", "play": "Играть",
        "MusicTrue": "Музыка: вкл.", "MusicFalse": "Музыка: выкл.", "SoundTrue": "Звук: вкл.",
        "SoundFalse": "Звук: выкл.", "extra": "ignored"})");
    openWith("ru_RU");
    const game::Langs expected{"Меню", "Настройки", "", "Играть", "Музыка: вкл.", "Музыка: выкл.", "Звук: вкл.", "Звук: выкл."};
    EXPECT_EQ(lng(), expected);
    EXPECT_EQ(caption("/Canvas/Music"), "Музыка: вкл.");
}

TEST_F(LanguageFiles, AMemberThatIsNotTextIsLeftEmptyAndNamed) {
    writeLanguage("en_US", R"({"play": 7, "settings": "Settings"})");
    openWith("en_US");
    EXPECT_EQ(lng().play, "");
    EXPECT_EQ(lng().settings, "Settings");
    EXPECT_TRUE(logHas("member \"play\" is not a string"));
}

struct BrokenCase {
    const char* name;
    const char* code;
    std::optional<std::string> content;  // none: no file at all
    const char* logPart;
};

class BrokenLanguageFile : public LanguageFiles, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLanguageFile, KeepsTheTextsAsTheyWereAndSaysWhy) {
    const BrokenCase& c = GetParam();
    if (c.content) writeLanguage(c.code, *c.content);
    openWith(c.code);
    EXPECT_EQ(lng(), earlier);
    EXPECT_EQ(caption("/Canvas/Play"), "p");
    EXPECT_TRUE(logHas(c.logPart)) << runtime->log().lines().back();
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenLanguageFile,
    ::testing::Values(BrokenCase{"Missing", "ru_RU", std::nullopt, "cannot open 'Languages/ru_RU.json'"},
                      BrokenCase{"UnknownCode", "fr_FR", std::nullopt, "cannot open 'Languages/fr_FR.json'"},
                      BrokenCase{"NotJson", "en_US", std::string("{\"play\": \"Pla"), "Languages/en_US.json: not valid JSON"},
                      BrokenCase{"NotAnObject", "en_US", std::string("[\"Play\"]"), "Languages/en_US.json: not a JSON object"},
                      BrokenCase{"ClimbsOut", "../scenes/Main", std::nullopt, "leaves the shipped files"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every shipped language has every text, the campaign's end included.
TEST(ShippedLanguages, EachHoldsEveryText) {
    for (const char* code : {"ru_RU", "en_US"}) {
        std::ifstream in(std::filesystem::path(CRATERRUN_ASSET_DIR) / "Languages" / (std::string(code) + ".json"));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const game::LangsParse parsed = game::parseLangs(text);
        ASSERT_TRUE(parsed.texts) << code;
        EXPECT_TRUE(parsed.problems.empty()) << code;
        const game::Langs& t = *parsed.texts;
        for (const std::string* member : {&t.menu, &t.settings, &t.lang, &t.play, &t.MusicTrue, &t.MusicFalse,
                                          &t.SoundTrue, &t.SoundFalse})
            EXPECT_FALSE(member->empty()) << code;
        const auto complete = parsed.all.find("campaign.complete");
        ASSERT_NE(complete, parsed.all.end()) << code;
        EXPECT_FALSE(complete->second.empty()) << code;
    }
}

}  // namespace
