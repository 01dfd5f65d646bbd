// The game service: sign-in from the main menu (success, failure, again on every menu start), the cloud
// read of "Save" before and after sign-in, the first-login achievement and its screen, and the client's
// settings — through the real runtime and the real main menu.
#include <cstdlib>
#include <fstream>

#include "platform/gameservices/achievements_panel.h"
#include "platform/gameservices/game_services_client.h"
#include "platform/gameservices/game_services_settings.h"
#include "platform/gameservices/local_game_services_client.h"
#include "platform/gameservices/saved_game_client.h"
#include "services/gpgs_achievements.h"
#include "services/gpgs_ids.h"
#include "services/gpgs_manager.h"
#include "support/menu_fixture.h"
#include "ui/main_ui.h"

namespace {

using crtest::MenuFixture;
using game::GPGSManager;
namespace gs = cr::gameservices;

// Runs the real main menu against the local game service and checks sign-in, cloud reads,
// achievements and the client's settings. Loading the menu starts a sign-in that is answered after
// a delay, so tests step frames to get before or past that point and count log lines to see the
// result. Cloud reads and the achievements screen depend on being signed in: before it they are
// refused at once, afterwards reads are answered from the frame loop. Sign-in state lasts across
// scenes, and unlocked achievements across restarts. The settings tests at the end call the loader
// directly, without a runtime.
constexpr const char* kSignedIn = "Успешно вошел в систему!";
constexpr const char* kNotSignedIn = "Не удалось войти в систему!";
// At 60 frames a second, 62 frames are about 1.03 s.
constexpr int kSignInFrames = 62;  // a little over the shipped one-second delay

// Sets an environment variable for one test.
class ScopedEnv {
public:
    // Keeps the pointer, not a copy, so the name must outlive the object.
    ScopedEnv(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    // Removes the variable; a value it had before the test is not put back.
    ~ScopedEnv() { ::unsetenv(name_); }

private:
    const char* name_;
};

// What a completion handler got, and whether it ran inside the call that asked.
struct ReadRecord {
    int calls = 0;
    // Starts as a status that no test expects, so an expected one can only have come from the
    // handler.
    GPGSManager::Status status = GPGSManager::Status::InternalError;
    GPGSManager::Bytes bytes;
};

class GameServices : public MenuFixture {
protected:
    // Returns with the sign-in still pending; tests that need it answered step the frames
    // themselves or use signIn().
    void openMenu() {
        load("Main", game::Save{});
        settle();
    }
    void signIn() {
        openMenu();
        frames(kSignInFrames);
        // Expects exactly one success in the log, so this works once per runtime. A failure here
        // leaves only this helper: the calling test goes on.
        ASSERT_EQ(logCount(kSignedIn), 1);
    }
    // The handler holds a reference to the record, so the record must stay alive until the frames
    // that may call it have run.
    std::function<void(GPGSManager::Status, const GPGSManager::Bytes&)> recordInto(ReadRecord& r) {
        return [&r](GPGSManager::Status status, const GPGSManager::Bytes& bytes) {
            ++r.calls;
            r.status = status;
            r.bytes = bytes;
        };
    }
    // Puts the file straight into the data folder, past the client, as if the save had come from
    // elsewhere.
    void writeCloudSave(const std::string& bytes) {
        crtest::writeFile(dir.path() / "data" / "cloud" / "Save.bin", bytes);
    }
    int reports() const {
        int n = 0;
        // The comparison adds 1 for a line that matches and 0 otherwise.
        for (const auto& l : runtime->log().lines())
            n += l.find("progress 100 reported") != std::string::npos;
        return n;
    }
    gs::GameServicesClient& client() { return gs::gameServicesClient(*runtime); }
    cr::GameObject* screen() { return scene().findPath("/Achievements", nullptr); }
};

TEST_F(GameServices, TheMenuSignsInAfterTheDelay) {
    openMenu();
    // 30 frames are half a second, well inside the one-second delay; the 32 further down complete
    // the 62.
    frames(30);
    EXPECT_EQ(logCount(kSignedIn), 0);
    EXPECT_FALSE(GPGSManager::IsAuthenticated(*runtime));
    EXPECT_EQ(GPGSManager::savedGameClient(*runtime), nullptr);
    frames(kSignInFrames - 30);
    EXPECT_EQ(logCount(kSignedIn), 1);
    EXPECT_EQ(logCount(kNotSignedIn), 0);
    EXPECT_TRUE(GPGSManager::IsAuthenticated(*runtime));
    EXPECT_NE(GPGSManager::savedGameClient(*runtime), nullptr);
}

TEST_F(GameServices, AnUnreachableServiceFailsTheSignIn) {
    // Set before the menu opens, because opening it starts the sign-in.
    ScopedEnv offline(gs::kGameServicesVariable, "offline");
    openMenu();
    frames(kSignInFrames);
    EXPECT_EQ(logCount(kNotSignedIn), 1);
    EXPECT_EQ(logCount(kSignedIn), 0);
    EXPECT_FALSE(GPGSManager::IsAuthenticated(*runtime));
    EXPECT_EQ(GPGSManager::savedGameClient(*runtime), nullptr);
}

TEST_F(GameServices, EveryMenuStartSignsInAgainAndTheStateOutlivesTheScene) {
    signIn();
    load("Map");
    frames(kSignInFrames);
    EXPECT_EQ(logCount(kSignedIn), 1);  // the map starts nothing
    EXPECT_TRUE(GPGSManager::IsAuthenticated(*runtime));
    load("Main");
    frames(kSignInFrames);
    load("Main");
    frames(kSignInFrames);
    // One success from signIn() and one for each of the two later menu loads; the visit to the map
    // added none.
    EXPECT_EQ(logCount(kSignedIn), 3);
}

TEST_F(GameServices, ASignInAnsweredAfterTheMenuIsLeftStillLogs) {
    openMenu();
    // The menu goes away while its sign-in is still pending, so the answer has to arrive without
    // the scene that asked for it.
    load("Map");
    frames(kSignInFrames);
    EXPECT_EQ(logCount(kSignedIn), 1);
}

TEST_F(GameServices, ReadingBeforeSignInEndsAtOnceWithAnAuthenticationError) {
    openMenu();
    // With a save in place, the empty bytes below must come from the refusal and not from a
    // missing file.
    writeCloudSave("cloud bytes");
    ReadRecord read;
    GPGSManager::ReadSaveData(*runtime, GPGSManager::DEFAULT_SAVE_NAME, recordInto(read));
    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(read.status, GPGSManager::Status::AuthenticationError);
    EXPECT_TRUE(read.bytes.empty());
    // More frames, to show that the handler is not called a second time later.
    frames(5);
    EXPECT_EQ(read.calls, 1);

    int opens = 0;
    // Opening is refused inside the call as well, and the handler gets a null metadata pointer, so
    // handlers must check the status before using it.
    GPGSManager::OpenSaveData(*runtime, "Save", [&](GPGSManager::Status status, const GPGSManager::Metadata* meta) {
        ++opens;
        EXPECT_EQ(status, GPGSManager::Status::AuthenticationError);
        EXPECT_EQ(meta, nullptr);
    });
    EXPECT_EQ(opens, 1);
}

TEST_F(GameServices, TheCloudButtonLeavesTheRecordAsItIsBeforeAndAfterSignIn) {
    openMenu();
    // The amount differs from a new record's, so a read that overwrote the player's record would
    // show up. Both the record in memory and its stored text are compared.
    writeCloudSave(R"({"money": 999999})");
    const std::string storedBefore = runtime->prefs().get("Save");
    const game::Save before = store().json;
    tap("/Canvas/Cloud");
    frames(2);
    frames(kSignInFrames);
    tap("/Canvas/Cloud");
    frames(5);
    EXPECT_EQ(store().json, before);
    EXPECT_EQ(runtime->prefs().get("Save"), storedBefore);
    EXPECT_EQ(caption("/Canvas/Play"), "Play");
}

// The cloud button says how the read went on the menu's status line.
TEST_F(GameServices, TheCloudButtonSaysWhatHappened) {
    openMenu();
    auto& menu = get<game::MainUI>("/Main Camera");
    tap("/Canvas/Cloud");
    EXPECT_EQ(menu.status(), "menu.status.offline") << "before sign-in the read ends at once";
    // Past the delay the same button starts a real read: the status first says it is reading, and
    // the result comes some frames later.
    frames(kSignInFrames);
    tap("/Canvas/Cloud");
    EXPECT_EQ(menu.status(), "menu.status.cloudReading");
    frames(5);
    EXPECT_EQ(menu.status(), "menu.status.cloudEmpty") << "no cloud save yet";
    EXPECT_EQ(get<cr::Text>("/Canvas/Status").text, "Nothing is saved in the cloud yet");
    // The only change since the last tap is that the file now has bytes, which turns the "empty"
    // message into the "read" one.
    writeCloudSave("cloud bytes");
    tap("/Canvas/Cloud");
    frames(5);
    EXPECT_EQ(menu.status(), "menu.status.cloudRead");
    // 240 frames, or four seconds.
    frames(4 * 60);
    EXPECT_EQ(get<cr::Text>("/Canvas/Status").text, "") << "the line clears after a few seconds";
}

TEST_F(GameServices, AfterSignInTheSavedGameIsOpenedAndReadFromTheFrameLoop) {
    signIn();
    // The length is given because the second byte is zero and would otherwise end the string after
    // one character. Three raw bytes and four letters make seven.
    writeCloudSave(std::string("\x01\x00\xffsave", 7));
    ReadRecord read;
    GPGSManager::ReadSaveData(*runtime, GPGSManager::DEFAULT_SAVE_NAME, recordInto(read));
    EXPECT_EQ(read.calls, 0);  // open and read are answered later, never inside the call
    frames(3);
    ASSERT_EQ(read.calls, 1);
    EXPECT_EQ(read.status, GPGSManager::Status::Success);
    EXPECT_EQ(read.bytes, (GPGSManager::Bytes{0x01, 0x00, 0xff, 's', 'a', 'v', 'e'}));
}

TEST_F(GameServices, ASavedGameNeverWrittenReadsAsNoBytes) {
    signIn();
    ReadRecord read;
    GPGSManager::ReadSaveData(*runtime, "Save", recordInto(read));
    frames(3);
    ASSERT_EQ(read.calls, 1);
    // A save that does not exist yet counts as success with no bytes, so callers must test for
    // emptiness and not only for the status.
    EXPECT_EQ(read.status, GPGSManager::Status::Success);
    EXPECT_TRUE(read.bytes.empty());
}

TEST_F(GameServices, AFailedOpenEndsTheReadSilently) {
    signIn();
    ReadRecord read;
    // A name that leads out of the cloud folder makes the open fail. ReadSaveData then never calls
    // its handler, unlike the refusal before sign-in, so a caller cannot count on an answer.
    // Opening the same name directly does report the error.
    GPGSManager::ReadSaveData(*runtime, "../prefs", recordInto(read));
    std::optional<GPGSManager::Status> opened;
    GPGSManager::OpenSaveData(*runtime, "../prefs",
                              [&](GPGSManager::Status status, const GPGSManager::Metadata*) { opened = status; });
    frames(5);
    EXPECT_EQ(read.calls, 0);
    EXPECT_EQ(opened, GPGSManager::Status::BadInputError);
}

TEST_F(GameServices, UnlockingReportsEveryPressAndKeepsTheAchievement) {
    signIn();
    // Achievements are stored under a key of their own; the player's record must be the same text
    // after unlocking.
    const std::string record = runtime->prefs().get("Save");
    EXPECT_FALSE(client().isUnlocked(game::GPGSIds::achievement_first_login_to_the_game));
    tap("/Canvas/Unlock");
    tap("/Canvas/Unlock");
    // An achievement that is already unlocked is still reported on a second press.
    EXPECT_EQ(reports(), 2);
    EXPECT_TRUE(client().isUnlocked(game::GPGSIds::achievement_first_login_to_the_game));
    EXPECT_NE(runtime->prefs().get(gs::LocalGameServicesClient::kAchievementsKey).find(
                  game::GPGSIds::achievement_first_login_to_the_game),
              std::string::npos);
    EXPECT_EQ(runtime->prefs().get("Save"), record);
}

TEST_F(GameServices, UnlockingBeforeSignInIsNotReported) {
    openMenu();
    // Called on the component directly, so the check is on the method itself and not on the
    // button.
    get<game::GPGSAchievements>("/Main Camera").UnlockRegular();
    EXPECT_EQ(reports(), 0);
    EXPECT_FALSE(runtime->prefs().has(gs::LocalGameServicesClient::kAchievementsKey));
    EXPECT_TRUE(logHas("not reported: the player is not signed in"));
}

TEST_F(GameServices, AnUnlockedAchievementSurvivesARestart) {
    signIn();
    tap("/Canvas/Unlock");
    // The old runtime is destroyed before the new one starts, so the unlocked state can only come
    // from what was stored.
    runtime.reset();
    start();
    signIn();
    EXPECT_TRUE(client().isUnlocked(game::GPGSIds::achievement_first_login_to_the_game));
}

TEST_F(GameServices, TheAchievementsScreenListsTheAchievementWithItsStateAndCloses) {
    openMenu();  // an English device: the screen's texts come from the English file
    tap("/Canvas/Achievements");
    EXPECT_EQ(screen(), nullptr);  // signed-in players only
    EXPECT_EQ(get<game::MainUI>("/Main Camera").status(), "menu.status.offline");
    // The tap sets the status key at once; the text on screen is read after a frame has run.
    frames(1);
    EXPECT_EQ(get<cr::Text>("/Canvas/Status").text, "Not signed in to the game service");
    frames(kSignInFrames);

    tap("/Canvas/Achievements");
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->getComponent<gs::AchievementsPanel>()->rows(), 1);
    EXPECT_EQ(get<cr::Text>("/Achievements/Panel/List/Row/Title").text, "First login to the game");
    EXPECT_EQ(get<cr::Text>("/Achievements/Panel/List/Row/State").text, "Locked");
    tap("/Canvas/Achievements");  // one screen at a time
    EXPECT_EQ(scene().findComponents<gs::AchievementsPanel>().size(), 1u);

    tap("/Achievements/Panel/Close");
    // The screen is looked up a frame after the close button is pressed.
    frames(1);
    EXPECT_EQ(screen(), nullptr);

    tap("/Canvas/Unlock");
    EXPECT_EQ(get<game::MainUI>("/Main Camera").status(), "menu.status.unlocked");
    // Opened anew after the unlock, so the row shows the current state.
    tap("/Canvas/Achievements");
    EXPECT_EQ(get<cr::Text>("/Achievements/Panel/List/Row/State").text, "Unlocked");
}

// --- the client's settings file ---

struct SettingsCase {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    const char* file;     // nullptr: no file
    const char* variable;  // CRATERRUN_GAME_SERVICES, or nullptr
    bool offline;
    double delay;
    size_t achievements;
    const char* logPart;  // nullptr: nothing logged
};

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, IsReadWithSafeDefaults) {
    const SettingsCase& c = GetParam();
    crtest::TempDir dir;
    const auto file = dir.path() / "game_services.json";
    // A null leaves the file out, which is the "Missing" case; an empty string would create an
    // empty file.
    if (c.file) crtest::writeFile(file, c.file);
    cr::Log log;
    log.setEcho(false);
    // The variable's value is passed in as an argument, so the process environment plays no part.
    const gs::GameServicesSettings s = gs::loadGameServicesSettings(file, c.variable, log);
    EXPECT_EQ(s.offline, c.offline);
    EXPECT_EQ(s.signInDelaySeconds, c.delay);
    EXPECT_EQ(s.achievements.size(), c.achievements);
    if (c.logPart) {
        // Guards the front() on the next line. Only the first log line is checked.
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().front().find(c.logPart), std::string::npos) << log.lines().front();
    } else {
        // The message after << is built only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

// The variable wins over the file's mode: "online" beats a file that says offline. A bad value is
// logged and replaced by its default, so a delay of -3 becomes 1.0, and an unknown variable leaves
// the service online. An achievement without an id is dropped on its own: of two entries, the one
// with only an id stays.
INSTANTIATE_TEST_SUITE_P(
    GameServices, SettingsFile,
    ::testing::Values(
        SettingsCase{"Full", R"({"signInDelaySeconds": 0.5, "mode": "online", "achievements": [{"id": "a", "name": "A"}]})",
                     nullptr, false, 0.5, 1, nullptr},
        SettingsCase{"OfflineByFile", R"({"mode": "offline"})", nullptr, true, 1.0, 0, nullptr},
        SettingsCase{"OnlineByVariable", R"({"mode": "offline"})", "online", false, 1.0, 0, nullptr},
        SettingsCase{"OfflineByVariable", R"({})", "offline", true, 1.0, 0, nullptr},
        SettingsCase{"UnknownVariable", R"({})", "sometimes", false, 1.0, 0, "neither online nor offline"},
        SettingsCase{"Missing", nullptr, nullptr, false, 1.0, 0, "not found"},
        SettingsCase{"NotJson", "{\"mode\": ", nullptr, false, 1.0, 0, "is not a JSON object"},
        SettingsCase{"NegativeDelay", R"({"signInDelaySeconds": -3})", nullptr, false, 1.0, 0, "signInDelaySeconds"},
        SettingsCase{"BadMode", R"({"mode": 1})", nullptr, false, 1.0, 0, "\"mode\" must be"},
        SettingsCase{"AchievementWithoutId", R"({"achievements": [{"name": "A"}, {"id": "b"}]})", nullptr, false, 1.0, 1,
                     "achievements[0] has no \"id\""},
        SettingsCase{"UnknownKey", R"({"colour": "red"})", nullptr, false, 1.0, 0, "unknown setting \"colour\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameServicesShipped, TheShippedAchievementIsTheOneTheGameUnlocks) {
    cr::Log log;
    log.setEcho(false);
    const auto s = gs::loadGameServicesSettings(cr::RuntimeConfig{}.assetDir / gs::kGameServicesSettingsFile, nullptr, log);
    // An empty log means the shipped file was found and had nothing the loader complains about.
    EXPECT_TRUE(log.lines().empty());
    ASSERT_EQ(s.achievements.size(), 1u);
    // The file and the code each hold this id, so a change to one must be made in the other.
    EXPECT_EQ(s.achievements[0].id, game::GPGSIds::achievement_first_login_to_the_game);
}

}  // namespace
