// The main menu, its settings panel and the level map, through the real scenes: captions from the shared
// texts, the switches on the mixer, what is saved when, the panel's animator flag and pose, and the map's
// buttons.
#include "platform/audio/audio_source.h"
#include "platform/render/animator.h"
#include "platform/ui/ui_system.h"
#include "support/menu_fixture.h"
#include "level/level_ui.h"
#include "platform/ui/slider.h"
#include "ui/level_node.h"
#include "vehicle/player_move.h"
#include "support/run_binary.h"
#include "ui/main_ui.h"
#include "ui/map_ui.h"
#include "ui/setting_main.h"

namespace {

using crtest::MenuFixture;

// Each test here begins in the Main scene with a default record, so both switches start on and no
// language has been chosen. The tests drive the scene through taps by object path and tell apart
// the record in memory, reached by `store()`, from the one last saved, read by `stored()`.
class MainMenu : public MenuFixture {
protected:
    void SetUp() override {
        load("Main", game::Save{});  // LanguageId 2, English
        settle();
    }
    game::MainUI& menu() { return get<game::MainUI>("/Main Camera"); }
};

TEST_F(MainMenu, CaptionsComeFromTheSharedTextsEveryFrame) {
    EXPECT_EQ(caption("/Canvas/Play"), "Play");
    EXPECT_EQ(caption("/Canvas/Settings"), "Settings");
    EXPECT_EQ(caption("/Canvas/Music"), "Music: on");
    EXPECT_EQ(caption("/Canvas/Sound"), "Sound: on");

    // The texts are changed in memory with the scene already up. One frame must be enough to show
    // them, so a caption copied once at load would fail here.
    lng().play = "Go";
    lng().SoundTrue = "Noise";
    frames(1);
    EXPECT_EQ(caption("/Canvas/Play"), "Go");
    EXPECT_EQ(caption("/Canvas/Sound"), "Noise");
}

// One combination of the two switches: the states wanted, then the fader levels and captions they
// must give.
struct SwitchCase {
    const char* name;
    bool music, sound;
    float musicDb, sfxDb;
    const char *musicCaption, *soundCaption;
};

class Switches : public MainMenu, public ::testing::WithParamInterface<SwitchCase> {};

// Both switches start on, so only one that has to end off is tapped. The record is checked before
// any frame runs, because the tap itself changes it; the mixer and captions follow in the next
// frame.
TEST_P(Switches, SetTheMixerAndTheCaptionsAtTheNextFrame) {
    const SwitchCase& c = GetParam();
    if (!c.music) tap("/Canvas/Music");
    if (!c.sound) tap("/Canvas/Sound");
    EXPECT_EQ(store().json.music, c.music);
    EXPECT_EQ(store().json.sound, c.sound);
    frames(1);
    EXPECT_EQ(fader("MusicVolume"), c.musicDb);
    EXPECT_EQ(fader("SFXVolume"), c.sfxDb);
    EXPECT_EQ(caption("/Canvas/Music"), c.musicCaption);
    EXPECT_EQ(caption("/Canvas/Sound"), c.soundCaption);
    // A switch that is off looks off.
    EXPECT_EQ(get<cr::Image>("/Canvas/Music").color, c.music ? cr::Color{} : game::MainUI::kSwitchOffTint);
    EXPECT_EQ(get<cr::Image>("/Canvas/Sound").color, c.sound ? cr::Color{} : game::MainUI::kSwitchOffTint);
}

// The two groups have different levels when on, -1 for music and 4 for effects, and share -88 when
// off. The two mixed rows would catch a switch wired to the other's fader or caption. The name
// becomes part of the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Menu, Switches,
                         ::testing::Values(SwitchCase{"BothOn", true, true, -1, 4, "Music: on", "Sound: on"},
                                           SwitchCase{"MusicOff", false, true, -88, 4, "Music: off", "Sound: on"},
                                           SwitchCase{"SoundOff", true, false, -1, -88, "Music: on", "Sound: off"},
                                           SwitchCase{"BothOff", false, false, -88, -88, "Music: off", "Sound: off"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, TheMixerIsSetEveryFrameAndOutlivesTheMenu) {
    // 0 is neither the level for on (-1) nor for off (-88), so reading -1 a frame later shows that
    // the menu wrote the fader again.
    cr::audioMixer(*runtime).setFloat("MusicVolume", 0);
    frames(1);
    EXPECT_EQ(fader("MusicVolume"), -1);
    // Three taps go off, on, off: an odd number leaves the music off, and the taps in between must
    // not get lost.
    tap("/Canvas/Music");
    tap("/Canvas/Music");
    tap("/Canvas/Music");
    frames(1);
    EXPECT_EQ(fader("MusicVolume"), -88);
    load("Map");
    frames(3);
    EXPECT_EQ(fader("MusicVolume"), -88);
    EXPECT_EQ(fader("SFXVolume"), 4);
}

// After the tap, two frames pass and the saved record still has the sound on; only the pause
// writes it out. The music flag is checked too, so that the save changes nothing but the tapped
// switch.
TEST_F(MainMenu, SwitchesReachTheStoreOnlyWithTheNextSave) {
    tap("/Canvas/Sound");
    frames(2);
    EXPECT_TRUE(stored().sound);
    runtime->notifyPause(true);
    EXPECT_FALSE(stored().sound);
    EXPECT_TRUE(stored().music);
}

TEST_F(MainMenu, PlaySavesTheRecordAndOpensTheGarage) {
    tap("/Canvas/Music");
    EXPECT_TRUE(stored().music);
    tap("/Canvas/Play");
    // Saved within the tap on Play, before the frame that brings the new scene.
    EXPECT_FALSE(stored().music);
    EXPECT_EQ(stored().Language, "en_US");  // the automatic choice goes with this save
    frames(1);
    EXPECT_EQ(scene().name(), "Garage");
}

TEST_F(MainMenu, TheMenuMusicPlaysThroughTheMusicGroup) {
    auto& music = get<cr::AudioSource>("/Main Camera");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.outputGroup.name, "Music");
    EXPECT_TRUE(music.loop);
}

// The flag is true while the panel is tucked away and false while it is shown. It flips within the
// tap or call, whereas the pose needs frames to follow, hence the 40 frames before each check of
// the state and position.
TEST_F(MainMenu, TheSettingsPanelOpensAndClosesByItsAnimatorFlag) {
    auto& panel = get<game::setting_main>("/Canvas/SettingsPanel");
    auto& anim = get<cr::Animator>("/Canvas/SettingsPanel");
    auto& rect = get<cr::RectTransform>("/Canvas/SettingsPanel");
    EXPECT_TRUE(anim.getBool("Settings_open"));
    EXPECT_EQ(anim.currentState(), "Tucked");
    EXPECT_LT(rect.anchoredPosition.y, -540 - 300);  // below the screen

    tap("/Canvas/Settings");  // SettingsUp
    EXPECT_FALSE(anim.getBool("Settings_open"));
    frames(40);
    EXPECT_EQ(anim.currentState(), "Shown");
    EXPECT_NEAR(rect.anchoredPosition.y, -20, 0.01);

    tap("/Canvas/SettingsPanel/Close");  // SettingsDown
    EXPECT_TRUE(anim.getBool("Settings_open"));
    frames(40);
    EXPECT_EQ(anim.currentState(), "Tucked");
    EXPECT_NEAR(rect.anchoredPosition.y, -1000, 0.01);

    panel.SettingsUp();
    EXPECT_FALSE(anim.getBool("Settings_open"));
    panel.SettingsDown();
    EXPECT_TRUE(anim.getBool("Settings_open"));
}

TEST_F(MainMenu, AFingerOnTheOpenPanelsListPicksRussian) {
    tap("/Canvas/Settings");
    // The panel must have stopped moving before the field's rectangle is read: it is copied once
    // and used for both taps, so one read during the slide would send them to the wrong place.
    frames(40);
    const std::string list = "/Canvas/SettingsPanel/LanguageField/Language";
    const cr::UiRect field = get<cr::RectTransform>(list).rect();
    auto fingerTap = [&](float x, float y) {
        cr::uiSystemOf(scene())->pointer(0, cr::PointerPhase::Down, {x, y});
        cr::uiSystemOf(scene())->pointer(0, cr::PointerPhase::Up, {x, y});
    };
    fingerTap(field.x + field.w - 20, field.y + field.h / 2);  // on the arrow
    ASSERT_TRUE(get<cr::Dropdown>(list).isOpen());
    const cr::UiRect russian = get<cr::Dropdown>(list).optionRect(0, field);
    fingerTap(russian.x + russian.w / 2, russian.y + russian.h / 2);
    // Picking a language saves at once, with no pause or Play needed, unlike the switches.
    EXPECT_EQ(stored().Language, "ru_RU");
    settle();
    EXPECT_EQ(caption("/Canvas/Play"), "Играть");
}

// A stored record and what the list must show for it. Entry 0 is Russian and entry 1 English,
// whereas the stored ids count from 1.
struct ListCase {
    const char* name;
    int languageId;
    const char* language;
    int entry;
    const char* play;  // the texts loaded: the stored code's, or the device's for a fresh record
};

// Built on the plain fixture rather than on `MainMenu`, so that the case sets the device language
// and record before its first scene loads.
class LanguageList : public MenuFixture, public ::testing::WithParamInterface<ListCase> {};

// The list shows the language whose texts are in force, whatever LanguageId says, so that picking the
// other entry always changes the language.
TEST_P(LanguageList, ShowsTheLanguageInForceWithoutChoosingIt) {
    const ListCase& c = GetParam();
    start("ru_RU");
    game::Save record;
    record.LanguageId = c.languageId;
    record.Language = c.language;
    load("Main", record);
    settle();
    EXPECT_EQ(get<cr::Dropdown>("/Canvas/SettingsPanel/LanguageField/Language").getValue(), c.entry);
    // Showing the entry is no choice: the record and the texts stay as they were.
    EXPECT_EQ(stored(), record);
    EXPECT_EQ(lng().play, c.play);
}

// The language code decides: id 1 with "en_US" still shows entry 1. Code "0" stands for a record
// with no choice yet, so the device's Russian wins over id 2. The last two rows hold the smallest
// and largest int, which would be far out of range if used as an index. The smallest is written as
// a subtraction because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(Settings, LanguageList,
                         ::testing::Values(ListCase{"Russian", 1, "ru_RU", 0, "Играть"}, ListCase{"English", 2, "en_US", 1, "Play"},
                                           ListCase{"FreshRecordOnARussianDevice", 2, "0", 0, "Играть"},
                                           ListCase{"IdThatDisagreesWithTheCode", 1, "en_US", 1, "Play"},
                                           ListCase{"StoredIdFarBelowTheList", -2147483647 - 1, "ru_RU", 0, "Играть"},
                                           ListCase{"StoredIdFarAboveTheList", 2147483647, "en_US", 1, "Play"}),
                         [](const auto& info) { return std::string(info.param.name); });

class LevelMap : public MenuFixture {
protected:
    void SetUp() override {
        load("Map", game::Save{});
        frames(1);
    }
    cr::GameObject& panel() { return object("/Canvas/MapPanel"); }
};

TEST_F(MenuFixture, TheMapDrawsFinishedCurrentAndLockedLevelsApart) {
    const char* names[] = {"1_1", "1_2", "1_3", "2_1", "2_2", "2_3", "3_1", "3_2", "3_3"};
    // 1 has nothing finished, 4 has nodes in all three states, 9 makes the last node current, and
    // 10 lies past the last node, so all nine are finished.
    for (int level : {1, 4, 9, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        game::Save record;
        record.level = level;
        start();
        load("Map", record);
        frames(1);
        for (int i = 0; i < 9; ++i) {
            const std::string node = std::string("/Canvas/MapPanel/Level_") + names[i];
            // Nodes are numbered row by row from 1. With level 4, nodes 1_1 to 1_3 are done, 2_1
            // is current and the rest are locked.
            const int number = i + 1;
            const char* sprite = number < level ? "ui/level_node_done.svg"
                                 : number == level ? "ui/level_node.svg" : "ui/level_node_locked.svg";
            EXPECT_EQ(get<cr::Image>(node).sprite.name, sprite) << node;
            EXPECT_EQ(object(node + "/Label").activeSelf(), number <= level) << node;
        }
    }
    EXPECT_EQ(caption("/Canvas/MapPanel/Level_2_1"), "2-1");
    // The first argument is the node's number, the second the level in the record.
    EXPECT_EQ(game::nodeStateFor(3, 3), game::NodeState::Current);
    EXPECT_EQ(game::nodeStateFor(2, 3), game::NodeState::Finished);
    EXPECT_EQ(game::nodeStateFor(4, 3), game::NodeState::Locked);
}

// A tap on a finished or the current level starts it; the run there is a replay, paid but raising nothing.
TEST_F(MenuFixture, TappingAnUnlockedNodeStartsItsLevelAndALockedOneDoesNothing) {
    game::Save record;
    // Level 5 is node 2_2, so 2_3 (number 6) is locked and 1_2 (number 2) is finished.
    record.level = 5;
    record.money = 70;
    record.car_1_0 = 2000;  // the pickup's motor, which level 1-2 must not drive with
    load("Map", record);
    frames(1);
    tap("/Canvas/MapPanel/Level_2_3");  // locked
    // The same wait as after the tap that does open a level, so a late scene change would be
    // noticed.
    frames(2);
    EXPECT_EQ(scene().name(), "Map");
    tap("/Canvas/MapPanel/Level_1_2");  // finished
    frames(2);
    ASSERT_EQ(scene().name(), "level_1_2");
    auto* level = scene().findComponent<game::LevelUI>();
    auto* car = scene().findWithTag("Car")->getComponent<game::PlayerMove>();
    ASSERT_TRUE(level && car);
    EXPECT_EQ(car->MaxSpeed, 1000) << "the retro car's row drives level 1-2";
    // The bar is filled before the level is flagged as ended, so the ending finds it full.
    get<cr::Slider>("/Screen/PathX").setValue(1);
    level->EndLevel = true;  // finished with a full bar
    frames(5 * 60);
    // Read from the saved text itself, which shows that the ending wrote the record and did not
    // just change it in memory.
    const game::Save after = game::readSaveJson(runtime->prefs().get("Save")).record;
    EXPECT_EQ(after.money, 70 + 350) << "a replay pays";
    EXPECT_EQ(after.level, 5) << "a replay raises nothing";
    EXPECT_EQ(after.ads, 0);

    // Goes on with the record the replay saved: its level is still 5, so 2_2 is still the current
    // node.
    load("Map", after);
    frames(1);
    tap("/Canvas/MapPanel/Level_2_2");  // the current level
    frames(2);
    EXPECT_EQ(scene().name(), "level_2_2");
}

TEST_F(LevelMap, HidesAndShowsItsPanel) {
    tap("/Canvas/MapPanel/Close");  // MapOff
    EXPECT_FALSE(panel().activeSelf());
    // Further frames must not bring the panel back.
    frames(2);
    EXPECT_FALSE(panel().activeSelf());
    tap("/Canvas/ShowMap");  // MapOn
    EXPECT_TRUE(panel().activeSelf());
    // Showing a panel that is already shown must leave it shown, not toggle it.
    get<game::MapUI>("/Canvas/MapPanel").MapOn();
    EXPECT_TRUE(panel().activeSelf());
}

// The Back button is a child of the canvas, not of the panel, so hiding the panel leaves it
// usable.
TEST_F(LevelMap, LeadsBackToTheMainMenuEvenWithThePanelHidden) {
    tap("/Canvas/MapPanel/Close");
    tap("/Canvas/Back");  // MainButton
    frames(1);
    EXPECT_EQ(scene().name(), "Main");
    EXPECT_NE(scene().find("Main Camera")->getComponent<game::MainUI>(), nullptr);
}

// Runs the program as a separate process and reads the caption from its report. The data directory
// lies inside the test's own temporary one, so the language comes from the command line and not
// from a player's record.
TEST(MainMenuBinary, AHeadlessRunShowsTheCaptionsAtTheSameFrameEveryTime) {
    crtest::TempDir dir;
    const std::string report = (dir.path() / "report.json").string();
    const auto run = crtest::runBinary("--headless --scene Main --frames 3 --system-language ru_RU --data-dir " +
                                       crtest::shellQuote((dir.path() / "data").string()) + " --report " +
                                       crtest::shellQuote(report));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto j = crtest::readJsonFile(report);
    // The last snapshot is the one checked, after the frames asked for have run.
    const auto* label = crtest::findObject(j["snapshots"].back(), "Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["components"]["Text"]["text"], "Играть");
}

}  // namespace
