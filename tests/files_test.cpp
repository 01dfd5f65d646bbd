// The shipped-file reader and the device language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/ads/ads_settings.h"
#include "platform/files.h"
#include "platform/gameservices/game_services_settings.h"
#include "platform/log.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

// Checks reading shipped files in the background, choosing the device language, and falling back
// to default settings. A read is queued with an owner and a callback, and its result waits until
// drain() runs the callback on the thread that called it; a read whose owner has gone is dropped.
// The language tests change the process environment, so each sets or clears the variables it
// depends on. The last test puts a directory where a file should be and expects a logged error and
// defaults instead of an exception.
class FileReaderTest : public ::testing::Test {
protected:
    void SetUp() override { writeFile(dir.path() / "Languages" / "en_US.json", R"({"play": "Play"})"); }
    TempDir dir;
};

TEST_F(FileReaderTest, ResultsArriveOnTheCallingThreadOnlyWhenDelivered) {
    cr::FileReader reader(dir.path());
    auto owner = std::make_shared<int>(0);
    std::vector<cr::FileReadResult> results;
    std::thread::id deliveredOn;
    reader.read("Languages/en_US.json", owner, [&](const cr::FileReadResult& r) {
        results.push_back(r);
        deliveredOn = std::this_thread::get_id();
    });
    reader.read("Languages/xx_XX.json", owner, [&](const cr::FileReadResult& r) { results.push_back(r); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the worker has long finished
    EXPECT_TRUE(results.empty()) << "nothing is delivered until the game thread asks";
    reader.drain();
    // Both reads must be in before they are indexed. The checks below also rely on results coming
    // in the order of the requests: the existing file first, the missing one second.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_TRUE(results[0].ok);
    EXPECT_EQ(results[0].text, R"({"play": "Play"})");
    EXPECT_FALSE(results[1].ok);
    EXPECT_NE(results[1].error.find("xx_XX"), std::string::npos);
}

TEST_F(FileReaderTest, NamesThatLeaveTheShippedFilesAreRefused) {
    // A real file just outside the reader's root, so the "../" names below point at something that
    // exists and fail because they leave the root, not because nothing is there.
    writeFile(dir.path().parent_path() / "secret.txt", "no");
    cr::FileReader reader(dir.path());
    auto owner = std::make_shared<int>(0);
    std::vector<cr::FileReadResult> results;
    // Covers a step up, an absolute path, a path that goes down one folder and up two, and an
    // empty name. Each still gets its callback, with ok false and no text.
    for (const char* name : {"../secret.txt", "/etc/hostname", "Languages/../../secret.txt", ""})
        reader.read(name, owner, [&](const cr::FileReadResult& r) { results.push_back(r); });
    // No sleep here: the count below holds only if drain() waits for reads still in progress.
    reader.drain();
    ASSERT_EQ(results.size(), 4u);
    for (const auto& r : results) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.text.empty());
    }
}

TEST_F(FileReaderTest, AReadWhoseOwnerIsGoneIsDropped) {
    cr::FileReader reader(dir.path());
    auto owner = std::make_shared<int>(0);
    bool called = false;
    reader.read("Languages/en_US.json", owner, [&](const cr::FileReadResult&) { called = true; });
    owner.reset();  // the scene that asked was unloaded
    reader.drain();
    EXPECT_FALSE(called);
    // A dropped read must still be counted off, or the reader would seem busy for good.
    EXPECT_EQ(reader.inFlight(), 0u);
}

TEST(SystemLanguage, ComesFromTheEnvironmentInPriorityOrder) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // LC_ALL comes before LC_MESSAGES, and that before LANG. An empty value or "C" is passed over,
    // the part from "." or "@" is cut off ("be_BY@latin" gives "be_BY"), and with nothing set the
    // result is "en_US".
    const Case cases[] = {
        {"uk_UA.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "uk_UA"},
        {"", "ru_RU.UTF-8", "en_US.UTF-8", "ru_RU"},
        {nullptr, nullptr, "be_BY@latin", "be_BY"},
        {"C", nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, nullptr, nullptr, "en_US"},
    };
    // A null removes the variable, which is a different case from setting it to an empty string.
    const auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    // Each pass writes or removes all three variables, so no case inherits a value from the one
    // before.
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(cr::systemLanguageFromEnvironment(), c.expected);
    }
}

TEST(SystemLanguage, TheCommandLineOverridesTheEnvironment) {
    TempDir dir;
    ::setenv("LANG", "de_DE.UTF-8", 1);
    auto config = testConfig(dir.path());
    config.systemLanguage = "ru_RU";
    auto runtime = makeRuntime(config);
    EXPECT_EQ(runtime->systemLanguage(), "ru_RU");
    // An empty setting hands the choice back to the environment. The two variables that outrank
    // LANG are removed so that its value decides.
    config.systemLanguage.clear();
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    auto fromEnvironment = makeRuntime(config);
    EXPECT_EQ(fromEnvironment->systemLanguage(), "de_DE");
}

// A settings file that cannot be read (a directory in its place) once ended the game with an exception.
TEST(SettingsFiles, ThatCannotBeReadAreLoggedAndTheDefaultsUsed) {
    TempDir dir;
    const auto blocked = dir.path() / "settings.json";
    std::filesystem::create_directories(blocked);
    cr::Log log;
    log.setEcho(false);
    const auto ads = cr::ads::loadAdsSettings(blocked, nullptr, log);
    // Compared with a default-constructed object, so the test keeps holding if the default
    // changes.
    EXPECT_EQ(ads.rewardAfterSeconds, cr::ads::AdsSettings{}.rewardAfterSeconds);
    const auto services = cr::gameservices::loadGameServicesSettings(blocked, nullptr, log);
    EXPECT_EQ(services.signInDelaySeconds, cr::gameservices::GameServicesSettings{}.signInDelaySeconds);
    int mentions = 0;
    for (const auto& line : log.lines()) mentions += line.find("cannot be read (is a directory)") != std::string::npos;
    // One line from each of the two loaders.
    EXPECT_EQ(mentions, 2);

    cr::FileReader reader(dir.path());
    auto owner = std::make_shared<int>(0);
    // Stays empty if the callback never runs, which tells that apart from a read that failed.
    std::optional<cr::FileReadResult> result;
    reader.read("settings.json", owner, [&](const cr::FileReadResult& r) { result = r; });
    reader.drain();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->ok);
    EXPECT_NE(result->error.find("is a directory"), std::string::npos) << result->error;
}

}  // namespace
}  // namespace crtest
