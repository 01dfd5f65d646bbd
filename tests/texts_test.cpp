// The two language files against what the game shows: every text key a scene, a template or the code asks
// for exists in both files, both files hold the same keys with the same slots, and the Russian file keeps
// the game's own Russian texts word for word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "level/end_reason.h"
#include "level/level_ui.h"
#include "platform/runtime.h"
#include "ui/langs.h"

namespace {

// Taken from a default-constructed RuntimeConfig, so the tests look in the folder the runtime uses
// when nothing overrides it.
const std::filesystem::path kAssets = cr::RuntimeConfig{}.assetDir;

// Parsing runs with exceptions off, so a file that is absent or malformed gives a discarded value
// instead of a throw. collectKeys sees that value as neither array nor object and adds no keys
// from it.
nlohmann::json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// Loads one language file through the game's own parseLangs, so it is judged by the rules the game
// applies. Parse failures are recorded with EXPECT, not ASSERT: the caller still gets whatever was
// read and can go on to report key mismatches as well.
std::map<std::string, std::string> languageFile(const std::string& code) {
    std::ifstream in(kAssets / "Languages" / (code + ".json"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    game::LangsParse parsed = game::parseLangs(text);
    EXPECT_TRUE(parsed.texts.has_value()) << code;
    EXPECT_TRUE(parsed.problems.empty()) << code << ": " << (parsed.problems.empty() ? "" : parsed.problems[0]);
    return parsed.all;
}

// Every text key named in a data file: TextKey components and the key fields of the advert and the
// achievements screen.
void collectKeys(const nlohmann::json& node, const std::string& where, std::map<std::string, std::string>& keys) {
    if (node.is_array()) {
        for (const auto& item : node) collectKeys(item, where, keys);
        return;
    }
    // Strings, numbers and a discarded document end the recursion here. The check must come before
    // value(), which throws when called on anything but an object.
    if (!node.is_object()) return;
    const std::string type = node.value("type", "");
    // A component without a key is stored under the empty string, which the first test then
    // reports. When several files name the same key, the last one visited is kept as its place of
    // use.
    if (type == "TextKey") keys[node.value("key", "")] = where;
    if (type == "HouseAdvert")
        for (const char* field : {"captionKey", "testCaptionKey", "countdownKey", "earnedKey"}) keys[node.value(field, "")] = where;
    // The panel's achievement keys appear nowhere in the scene as whole strings, so they are built
    // from the prefix and each id in the services file. With prefix "p." and id "x" the keys are
    // "p.x.name" and "p.x.description".
    if (type == "AchievementsPanel") {
        for (const char* field : {"unlockedKey", "lockedKey"}) keys[node.value(field, "")] = where;
        const auto services = readJson(kAssets / "data" / "game_services.json");
        for (const auto& a : services["achievements"])
            for (const char* part : {".name", ".description"})
                keys[node.value("textKeyPrefix", "") + a.value("id", "") + part] = where;
    }
    // Descends into every member, including those of a component matched above, so nesting depth
    // does not matter.
    for (const auto& [name, child] : node.items()) collectKeys(child, where, keys);
}

// Keys the code looks up, by where.
std::map<std::string, std::string> codeKeys() {
    // These lists are kept by hand: a key the code starts or stops looking up has to be changed
    // here too. The value beside each key is only used in failure messages.
    std::map<std::string, std::string> keys;
    for (const char* k : {"menu", "settings", "lang", "play", "MusicTrue", "MusicFalse", "SoundTrue", "SoundFalse"})
        keys[k] = "MainUI";
    for (const char* k : {"menu.status.cloudReading", "menu.status.cloudRead", "menu.status.cloudEmpty",
                          "menu.status.cloudFailed", "menu.status.offline", "menu.status.unlocked"})
        keys[k] = "MainUI status";
    for (const char* k : {"garage.money", "garage.price", "garage.max", "garage.advert.amount"}) keys[k] = "GarageUI";
    for (const char* k : {"garage.advert.loading", "garage.advert.ready", "garage.advert.none", "garage.advert.used",
                          "garage.advert.paid"})
        keys[k] = "AdsGarage";
    keys["level.bullets"] = "PlayerMove";
    for (const char* k : {"end.money", "end.continue", "end.garage", "end.finished", "end.failed"}) keys[k] = "LevelUI";
    // The last part of the key comes from endReasonName, so renaming a reason moves the expected
    // key with it. A new enum value still has to be added to this list.
    for (auto reason : {game::EndReason::Finish, game::EndReason::OutOfFuel, game::EndReason::Wrecked, game::EndReason::Stuck})
        keys[std::string("end.reason.") + game::endReasonName(reason)] = "LevelUI";
    // Three devices times three actions give nine keys, such as "hint.touch.turbo".
    for (const char* device : {"keyboard", "gamepad", "touch"})
        for (const char* what : {"pedals", "tilt", "turbo"})
            keys[std::string("hint.") + device + "." + what] = "FirstRunHints";
    return keys;
}

// Collects the brace-enclosed slots with their braces: "{price} $" gives the single entry
// "{price}". Being a set, it ignores order and repetition, so a translation may move a slot or use
// it twice.
std::set<std::string> slotsOf(const std::string& text) {
    std::set<std::string> slots;
    // The search resumes one character after the last opening brace, not after the closing one. An
    // opening brace with no closing one after it adds nothing.
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1))
        if (const size_t close = text.find('}', open); close != std::string::npos)
            slots.insert(text.substr(open, close - open + 1));
    return slots;
}

// Starts from the keys the code uses and adds those found in scenes and templates, then looks each
// one up in both languages.
TEST(Texts, EveryKeyTheGameAsksForIsInBothLanguageFiles) {
    std::map<std::string, std::string> keys = codeKeys();
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets / folder))
            if (entry.path().extension() == ".json")
                collectKeys(readJson(entry.path()), entry.path().filename().string(), keys);
    // The map began as codeKeys(), so it is larger only if some data file named a further key.
    // Otherwise the scan found nothing new and the test stops.
    ASSERT_GT(keys.size(), codeKeys().size()) << "no scene names a text key";
    // Indexing with the empty key would insert it, but the message is built only on failure, when
    // the entry already exists.
    EXPECT_FALSE(keys.count("")) << "an empty key in " << keys[""];

    for (const char* code : {"ru_RU", "en_US"}) {
        const auto texts = languageFile(code);
        for (const auto& [key, where] : keys) {
            auto it = texts.find(key);
            EXPECT_TRUE(it != texts.end()) << code << " has no \"" << key << "\" (used by " << where << ")";
            // EXPECT_TRUE does not leave the test, so the iterator has to be checked again before
            // it is dereferenced.
            if (it != texts.end()) {
                EXPECT_FALSE(it->second.empty()) << code << " \"" << key << "\" is empty";
            }
        }
    }
}

TEST(Texts, BothFilesHoldTheSameKeysWithTheSameSlots) {
    const auto ru = languageFile("ru_RU");
    const auto en = languageFile("en_US");
    for (const auto& [key, text] : ru) {
        auto it = en.find(key);
        if (it == en.end()) {
            ADD_FAILURE() << "en_US lacks \"" << key << "\"";
            continue;
        }
        EXPECT_EQ(slotsOf(text), slotsOf(it->second)) << key;
    }
    // The loop above already compared slots for every shared key, so this direction only has to
    // find keys the Russian file lacks.
    for (const auto& [key, text] : en) EXPECT_TRUE(ru.count(key)) << "ru_RU lacks \"" << key << "\"";
}

// The Russian texts the game has always shown, with their numbers as slots.
TEST(Texts, TheRussianFileKeepsTheGamesOwnTexts) {
    const auto ru = languageFile("ru_RU");
    const std::pair<const char*, const char*> own[] = {
        {"garage.money", "Деньги: {money} $"},  {"level.bullets", "Пули: {bullets}"},
        {"end.money", "Получено денег: {money} $"}, {"end.continue", "Продолжить"},
        {"end.garage", "Гараж"},                {"end.finished", "Уровень пройден!"},
        {"end.failed", "Кажется что-то с машиной..."}, {"garage.advert.amount", "{amount}$"},
        {"garage.price", "{price} $"},
    };
    for (const auto& [key, text] : own) {
        auto it = ru.find(key);
        // ASSERT rather than EXPECT, because the next line dereferences the iterator.
        ASSERT_TRUE(it != ru.end()) << key;
        EXPECT_EQ(it->second, text) << key;
    }
}

}  // namespace
