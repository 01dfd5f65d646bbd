// What the player is told and hears, on the real scenes: the end panel's reason and its Retry, the
// on-screen pedals and the garage's key hints following the device in use, Escape as the way back,
// dimmed upgrades, the rewarded advert's countdown and status line, the screens' sounds, the first-run
// hints of the first level, and the interstitial unit every level asks for.
#include <gtest/gtest.h>

#include "platform/ads/ads_client.h"
#include "platform/ads/ads_settings.h"
#include "platform/audio/audio_source.h"
#include "platform/input_device.h"
#include "platform/prefs.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_system.h"
#include "services/ads_garage.h"
#include "services/ads_video.h"
#include "support/level_fixture.h"
#include "ui/device_shown.h"
#include "ui/first_run_hints.h"
#include "ui/ui_sounds.h"

namespace crtest {
namespace {

// Paths are looked up in the current scene on each call, so the helpers keep working after a test
// has moved to another scene. Only TEST_F and TEST_P bodies built on this class can use them.
class FeedbackTest : public LevelFixture {
protected:
    // An ads mode set in the shell that runs the tests would otherwise reach the advert checks and
    // change what they see. It has to go before a test loads its first scene.
    void SetUp() override { ::unsetenv(cr::ads::kAdsModeVariable); }
    // Game time is counted at 60 frames a second. The added 0.5 rounds to the nearest frame
    // instead of cutting down: 1.6 s gives 96 frames, and 5.1 s gives 306 even if the product
    // lands just under it.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // The path must name an object that carries a Text, since the component is used without a
    // check.
    std::string text(const std::string& path) { return object(path)->getComponent<cr::Text>()->text; }
    // A reference into the live scene: copy the colour out if it is to be compared after later
    // frames.
    cr::Image& image(const std::string& path) { return *object(path)->getComponent<cr::Image>(); }
    cr::UiInput& ui() { return *cr::uiInputOf(scene()); }
    // Down and up arrive with no frame between them, which suits keys that act on the press. Tests
    // that need a key held across a frame call ui().key themselves.
    void key(const std::string& name) {
        ui().key(name, true);
        ui().key(name, false);
    }
    // Works the Button component directly, with no pointer position, so a passing tap says nothing
    // about whether a finger could reach the button on screen.
    void tap(const std::string& path) {
        auto* button = object(path)->getComponent<cr::Button>();
        button->press();
        button->release();
    }
    // The counter belongs to the UiSounds of the scene now loaded, so compare two readings only
    // within one scene.
    int sounds() { return scene().findComponent<game::UiSounds>()->playedCount(); }
    // A record in a language other than the device's.
    static game::Save inLanguage(const std::string& code) {
        // Everything but the language keeps the defaults of a new save.
        game::Save record;
        record.Language = code;
        return record;
    }
};

// ------------------------------------------------------------------------------------ the end panel

struct EndCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* name;
    const char* language;
    // Only changes the state of the car or the level; the end itself is noticed in the frames that
    // follow. A plain function pointer, so a lambda put here could capture nothing.
    void (*endIt)(game::PlayerMove&, game::LevelUI&);
    // The name endReasonName gives for the enum value, the same in each language, unlike the three
    // texts below.
    const char* reason;
    const char* title;
    const char* reasonLine;
    const char* retry;
};

class EndPanel : public FeedbackTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndPanel, NamesTheReasonBelowTheHeadlineAndOffersRetry) {
    const EndCase& c = GetParam();
    loadLevel("level_1_2", inLanguage(c.language));
    frames(1);
    c.endIt(pm(), level());
    // Dry tanks end the attempt once the car is at rest, the others at once.
    ASSERT_LT(framesUntil([&] { return level().endReason() != game::EndReason::None; }, 600), 600);
    // Checked before the panel opens, so a wrong reason is told apart from a wrong text.
    EXPECT_EQ(game::endReasonName(level().endReason()), std::string(c.reason));
    // Read while the panel is still closed. Taken after the wait below, the count would already
    // include the chime and the comparison would fail.
    const int before = sounds();
    ASSERT_LT(framesUntil([&] { return object("/Screen/EndMenu")->activeSelf(); }, 400), 400);
    EXPECT_EQ(text("/Screen/EndMenu/Title"), c.title);
    EXPECT_EQ(text("/Screen/EndMenu/Reason"), c.reasonLine);
    EXPECT_EQ(text("/Screen/EndMenu/Retry/Label"), c.retry);
    EXPECT_GT(sounds(), before) << "the end panel chimes";

    // One frame is enough for the reload. The panel is then looked up again, so the check is on
    // the new scene's panel and not on the one just tapped.
    tap("/Screen/EndMenu/Retry");
    frames(1);
    EXPECT_EQ(scene().name(), "level_1_2") << "Retry plays the same level again";
    EXPECT_FALSE(object("/Screen/EndMenu")->activeSelf());
}

void wreck(game::PlayerMove& car, game::LevelUI&) { car.car_broken = true; }
// Both tanks have to be empty, the turbo one included, for the attempt to count as out of fuel.
void drain(game::PlayerMove& car, game::LevelUI&) {
    car.Fuel = 0;
    car.TurboFuel = 0;
}
// Raises the flag directly, so the case does not depend on driving the whole level.
void finish(game::PlayerMove&, game::LevelUI& level) { level.EndLevel = true; }

// A wreck and dry tanks share one title, so only the reason line tells the player which it was.
// The lambda at the end turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Reasons, EndPanel,
    ::testing::Values(
        EndCase{"WreckedRussian", "ru_RU", wreck, "Wrecked", "Кажется что-то с машиной...", "Машина разбита: броня кончилась", "Ещё раз"},
        EndCase{"OutOfFuelRussian", "ru_RU", drain, "OutOfFuel", "Кажется что-то с машиной...", "Закончилось топливо", "Ещё раз"},
        EndCase{"FinishRussian", "ru_RU", finish, "Finish", "Уровень пройден!", "Машина доехала до финиша", "Ещё раз"},
        EndCase{"OutOfFuelEnglish", "en_US", drain, "OutOfFuel", "Something is wrong with the car...", "Out of fuel", "Retry"},
        EndCase{"FinishEnglish", "en_US", finish, "Finish", "Level complete!", "The car reached the finish", "Retry"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedbackTest, TheHudAndThePausePanelFollowTheLanguage) {
    loadLevel("level_1_1", inLanguage("en_US"));
    frames(2);
    EXPECT_EQ(text("/Screen/Bullets"), "Bullets: 0");
    // The panel's texts are read a frame after the pause, so they must be filled in while the
    // level is paused.
    level().Pause();
    frames(1);
    EXPECT_EQ(text("/Screen/MenuPause/Title"), "Paused");
    EXPECT_EQ(text("/Screen/MenuPause/Restart/Label"), "Restart");
    EXPECT_EQ(text("/Screen/MenuPause/Garage/Label"), "Garage");
}

// ------------------------------------------------------------------------------------ devices

TEST_F(FeedbackTest, ThePedalsVanishForTheKeyboardYetTheKeysStillDriveAndATouchBringsThemBack) {
    loadLevel("level_1_2");
    frames(1);
    // A copy, taken before any input, to prove later that the pedal gets back its whole colour and
    // not just some opacity.
    const cr::Color own = image("/Screen/Gas").color;
    EXPECT_GT(own.a, 0) << "before any input the pedals show";

    // Held down over the frame, because the move checked below lasts only while the key is
    // pressed.
    ui().key("Right", true);
    frames(1);
    EXPECT_EQ(image("/Screen/Gas").color.a, 0);
    EXPECT_EQ(image("/Screen/Brake").color.a, 0);
    // An invisible pedal must also stop catching pointers, or it would still react to touches on a
    // spot that looks empty.
    EXPECT_FALSE(image("/Screen/Gas").raycastTarget);
    EXPECT_EQ(pm().move, 1) << "the key presses the pedal it cannot see";
    EXPECT_GT(image("/Screen/PauseButton").color.a, 0) << "pause stays";
    ui().key("Right", false);

    // The touch is over before the frame runs, so the pedals must come back for the last device
    // used, not only while a finger is down.
    ui().pointer(1, cr::PointerPhase::Down, {960, 300});
    ui().pointer(1, cr::PointerPhase::Up, {960, 300});
    frames(1);
    EXPECT_EQ(image("/Screen/Gas").color, own);
    EXPECT_TRUE(image("/Screen/Gas").raycastTarget);

    // Sets the device directly, standing in for a first gamepad input; the pedals hide for it just
    // as for the keyboard.
    cr::inputDevice(*runtime).use(cr::InputDevice::Gamepad);
    frames(1);
    EXPECT_EQ(image("/Screen/Turbo").color.a, 0);
}

TEST_F(FeedbackTest, TheGarageShowsItsKeysOnlyWhileTheKeyboardIsInUse) {
    loadLevel("Garage");
    frames(1);
    const char* hints[] = {"/Screen/Upgrades/Motor/Key", "/Screen/Upgrades/Armor/Key", "/Screen/Play/Key",
                           "/Screen/TopBar/Map/Key", "/Screen/TopBar/Advert/Key", "/Screen/TopBar/Back/Key"};
    // No device has been used yet, and that counts as having no keyboard.
    for (const char* h : hints) EXPECT_FALSE(object(h)->activeSelf()) << h;
    key("F2");  // any key
    frames(1);
    for (const char* h : hints) EXPECT_TRUE(object(h)->activeSelf()) << h;
    EXPECT_EQ(text("/Screen/Upgrades/Motor/Key"), "1");
    EXPECT_EQ(text("/Screen/Play/Key"), "Enter");
    // A single pointer press takes the hints away again, even though a key was used before it.
    ui().pointer(0, cr::PointerPhase::Down, {960, 20});
    ui().pointer(0, cr::PointerPhase::Up, {960, 20});
    frames(1);
    for (const char* h : hints) EXPECT_FALSE(object(h)->activeSelf()) << h;
}

TEST_F(FeedbackTest, EscapeInTheGarageSavesAndGoesToTheMenu) {
    loadLevel("Garage");
    frames(1);
    // Changes only the record in memory. The 777 read back through stored() below therefore shows
    // that leaving the garage wrote it out.
    store().json.money = 777;
    key("Escape");
    frames(1);
    EXPECT_EQ(scene().name(), "Main");
    EXPECT_EQ(stored().money, 777);
}

TEST_F(FeedbackTest, EscapeOnTheMapClosesItThenGoesToTheMenu) {
    loadLevel("Map");
    frames(1);
    ASSERT_TRUE(object("/Canvas/MapPanel")->activeSelf());
    // The first Escape is spent on the open panel and must leave the scene alone. The frame after
    // it lets the panel close before the second one arrives.
    key("Escape");
    frames(1);
    EXPECT_FALSE(object("/Canvas/MapPanel")->activeSelf());
    EXPECT_EQ(scene().name(), "Map");
    key("Escape");
    frames(1);
    EXPECT_EQ(scene().name(), "Main");
}

// ------------------------------------------------------------------------------------ the garage

TEST_F(FeedbackTest, UpgradesTheMoneyCannotBuyAreDimmedAndBrightenWhenItCan) {
    game::Save record;
    record.money = 50;  // fuel (50) is affordable, the motor (100) is not
    loadLevel("Garage", record);
    frames(1);
    // The two buttons are compared with each other, as their backgrounds need not be fully opaque;
    // the icons are held to 255.
    const uint8_t dimmed = image("/Screen/Upgrades/Motor").color.a;
    const uint8_t bright = image("/Screen/Upgrades/Fuel").color.a;
    EXPECT_LT(dimmed, bright);
    EXPECT_LT(image("/Screen/Upgrades/Motor/Indicator/Icon").color.a, 255);
    EXPECT_EQ(image("/Screen/Upgrades/Fuel/Indicator/Icon").color.a, 255);
    // Exactly the motor's price: having just enough must count as affordable, as 50 did for the
    // fuel.
    store().json.money = 100;
    frames(1);
    EXPECT_EQ(image("/Screen/Upgrades/Motor").color.a, bright);
    EXPECT_EQ(text("/Screen/Upgrades/Motor/Caption"), "Мотор");
}

TEST_F(FeedbackTest, AClickAndAPurchaseAreHeardThroughTheEffectsGroup) {
    game::Save record;
    record.money = 1000;
    loadLevel("Garage", record);
    frames(1);
    const int before = sounds();
    tap("/Screen/Upgrades/Motor");
    frames(1);
    // One tap gives two sounds here, so a refused purchase can be told from a made one by the
    // count alone.
    EXPECT_EQ(sounds(), before + 2) << "the purchase chime and the click";
    bool chime = false;
    // The camera carries several sources, so the chime is found by its clip's name.
    for (auto* source : object("/Main Camera")->getComponents<cr::AudioSource>())
        if (source->clip.name == "coin.wav") {
            chime = source->isPlaying();
            EXPECT_EQ(source->outputGroup.name, "SFX");
        }
    EXPECT_TRUE(chime);
    record.money = 0;
    store().json.money = 0;
    tap("/Screen/Upgrades/Wheels");  // refused: only the click
    frames(1);
    // The two sounds of the purchase plus one click: a refusal must not chime.
    EXPECT_EQ(sounds(), before + 3);
}

TEST_F(FeedbackTest, AClickThatOpensAnotherScreenIsHeardThere) {
    loadLevel("Main");
    frames(1);
    tap("/Canvas/Play");
    // This frame changes the scene; the next one, after the name check, gives the garage time to
    // play the click carried over from the menu.
    frames(1);
    ASSERT_EQ(scene().name(), "Garage");
    frames(1);
    EXPECT_EQ(sounds(), 1);
    // Further frames catch a click that would be replayed on each update.
    frames(5);
    EXPECT_EQ(sounds(), 1) << "once";
}

TEST_F(FeedbackTest, TheGarageAndTheMapPlayMusicThroughTheMusicGroup) {
    for (const char* name : {"Garage", "Map"}) {
        loadLevel(name);
        frames(2);
        bool music = false;
        for (auto* source : object("/Main Camera")->getComponents<cr::AudioSource>())
            music = music || (source->clip.name == "menu_music.wav" && source->isPlaying() && source->outputGroup.name == "Music");
        EXPECT_TRUE(music) << name;
    }
}

TEST_F(FeedbackTest, TheRewardedAdvertCountsDownSaysWhatClosingEarlyCostsAndShowsThePay) {
    loadLevel("Garage");  // level 1: the reward is 200
    frames(1);
    EXPECT_EQ(text("/Screen/TopBar/AdvertStatus"), "Реклама загружается…");
    // 96 frames, time enough for the advert to finish loading and the status line to change.
    seconds(1.6);
    EXPECT_EQ(text("/Screen/TopBar/AdvertStatus"), "Смотреть рекламу за деньги");

    tap("/Screen/TopBar/Advert");
    frames(2);
    // The advert is looked up by name after the tap, and the assert stops the test before a null
    // pointer is used.
    cr::GameObject* advert = scene().find("House advert");
    ASSERT_NE(advert, nullptr);
    EXPECT_EQ(advert->findChild("Countdown")->getComponent<cr::Text>()->text,
              "Награда через 5 с. Закроете раньше — награды не будет");
    // The countdown does not round down: two frames in, about 4.97 s are left and it reads 5; two
    // seconds later about 2.97 s are left and it reads 3.
    seconds(2);
    EXPECT_EQ(advert->findChild("Countdown")->getComponent<cr::Text>()->text,
              "Награда через 3 с. Закроете раньше — награды не будет");
    tap("/House advert/Close");
    frames(2);
    EXPECT_EQ(text("/Screen/TopBar/AdvertStatus"), "Награды нет: реклама закрыта раньше. Новая — в следующий заход");
    // The 50 a new save starts with, untouched by the early close.
    EXPECT_EQ(store().json.money, 50);

    // A new visit is needed, since an advert closed early is not offered again in the same one. It
    // starts from the default save, hence 50 + 200 = 250 at the end.
    loadLevel("Garage");
    seconds(1.6);
    tap("/Screen/TopBar/Advert");
    // 306 frames, just past the five seconds the reward takes.
    seconds(5.1);
    EXPECT_EQ(scene().find("House advert")->findChild("Countdown")->getComponent<cr::Text>()->text,
              "Награда ваша — можно закрывать");
    tap("/House advert/Close");
    frames(2);
    EXPECT_EQ(text("/Screen/TopBar/AdvertStatus"), "+200 $");
    EXPECT_EQ(store().json.money, 250);
    seconds(3.1);
    EXPECT_NE(text("/Screen/TopBar/AdvertStatus"), "+200 $") << "the pay shows for a few seconds";
}

// ------------------------------------------------------------------------------------ first-run hints

TEST_F(FeedbackTest, TheFirstLevelTeachesTheControlsOnceForTheDeviceInUse) {
    loadLevel("level_1_1");
    frames(1);
    ASSERT_TRUE(object("/Screen/Hints")->activeSelf());
    EXPECT_EQ(text("/Screen/Hints/Pedals"), "Педали внизу: справа газ, слева тормоз") << "no input yet: the buttons";
    // One frame with the key held is enough to count the pedals as used; it also switches the
    // hints to the keyboard's wording.
    ui().key("Right", true);
    frames(1);
    EXPECT_EQ(text("/Screen/Hints/Pedals"), "→ или D — газ, ← или A — тормоз и назад");
    EXPECT_EQ(text("/Screen/Hints/Turbo"), "Пробел или Shift — турбо");
    ui().key("Right", false);
    // 72 frames, for the fade to run out completely.
    seconds(1.2);
    EXPECT_EQ(object("/Screen/Hints/Pedals")->getComponent<cr::Text>()->color.a, 0) << "used: faded";
    EXPECT_EQ(object("/Screen/Hints/Tilt")->getComponent<cr::Text>()->color.a, 255) << "not used yet";
    // Nothing is remembered until the other hints are used too, so a player who quits now sees
    // them again.
    EXPECT_FALSE(runtime->prefs().has("Hints.level_1_1"));

    // Covers the two hints left, tilt and turbo, in one go.
    ui().key("Up", true);
    ui().key("Space", true);
    frames(2);
    ui().key("Up", false);
    ui().key("Space", false);
    seconds(1.2);
    EXPECT_FALSE(object("/Screen/Hints")->activeSelf());
    EXPECT_TRUE(runtime->prefs().has("Hints.level_1_1"));

    // Starts from the saved record, as a returning player would.
    loadLevel("level_1_1", stored());
    frames(1);
    EXPECT_FALSE(object("/Screen/Hints")->activeSelf()) << "shown once";
}

TEST_F(FeedbackTest, HintsShowOnlyInTheFirstLevelAndAnEndedAttemptCountsAsTaught) {
    loadLevel("level_1_2");
    frames(1);
    EXPECT_FALSE(object("/Screen/Hints")->activeSelf());

    loadLevel("level_1_1");
    frames(1);
    cr::inputDevice(*runtime).use(cr::InputDevice::Gamepad);
    frames(1);
    EXPECT_EQ(text("/Screen/Hints/Turbo"), "A или правый курок — турбо");
    // Ends the attempt with no control used: the hints must close and be remembered all the same.
    pm().car_broken = true;
    frames(2);
    EXPECT_FALSE(object("/Screen/Hints")->activeSelf());
    EXPECT_TRUE(runtime->prefs().has("Hints.level_1_1"));
}

// ------------------------------------------------------------------------------------ interstitial unit

TEST_F(FeedbackTest, EveryLevelAsksForTheProductionInterstitial) {
    // Listed by hand: a new level is covered only once its name is added here.
    const char* levels[] = {"level_1_1", "level_1_2", "level_1_3", "level_2_1", "level_2_2",
                            "level_2_3", "level_3_1", "level_3_2", "level_3_3"};
    for (const char* name : levels) {
        loadLevel(name);
        frames(1);
        auto* ads = scene().findComponent<game::AdsVideo>();
        ASSERT_NE(ads, nullptr) << name;
        EXPECT_FALSE(ads->Ads_test) << name;
        // The scene's own value, read by field name, is compared with the client's settings and
        // not with a literal, so the two must be changed together.
        EXPECT_EQ(ads->typeInfo()->field("adUnitId")->get(*ads).get<std::string>(),
                  cr::ads::adsClient(*runtime).settings().interstitialUnitId)
            << name;
    }
}

}  // namespace
}  // namespace crtest
