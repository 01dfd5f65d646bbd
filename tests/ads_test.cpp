// Adverts: the house advertising client and the level's interstitial, through the real runtime, real
// scene files, the real house advert template and the real UI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/ads/ads_client.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "services/ads_video.h"
#include "support/probe.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

namespace ads = cr::ads;

// These texts must match the log lines of AdsVideo exactly, because count() compares whole lines.
// The failure text is only a prefix: the tests append the expected message to it. All five begin
// with "Handle", so countStarting("Handle") gives the total number of advert events logged,
// whichever kind they are.
const std::string kLoaded = "HandleAdLoaded event received";
const std::string kFailedPrefix = "HandleFailedToReceiveAd event received with message: ";
const std::string kOpened = "HandleAdOpened event received";
const std::string kClosed = "HandleAdClosed event received";
const std::string kLeaving = "HandleAdLeavingApplication event received";

// The waits in the tests are built around these numbers. With a load delay of 1.5, a check after
// 1.4 seconds must see nothing and one after 1.6 must see the load; with a reward after 5,
// watching for 5.1 seconds earns it and 4.8 does not. Changing a value here means changing those
// waits too.
constexpr const char* kSettings = R"({
    "interstitialUnitId": "house-interstitial-001", "rewardedUnitId": "house-rewarded-001",
    "testUnitId": "house-test-000", "loadDelaySeconds": 1.5, "rewardAfterSeconds": 5,
    "reward": {"type": "coins", "amount": 2.5}, "mode": "normal"})";

// A test owner of one ad of either kind: it records every event with the thread it came on and whether
// it came from inside one of its own load or show calls.
class AdProbe : public cr::Component {
public:
    // Read by Load(), so both this and unitId must be set before that call; changing them later
    // has no effect on an ad already created.
    bool rewarded = false;
    std::string unitId = "house-rewarded-001";
    std::vector<std::string> events;
    std::shared_ptr<ads::Ad> ad;
    // Taken when the probe is constructed, and compared in record() with the thread each event
    // arrives on.
    std::thread::id gameThread = std::this_thread::get_id();
    // True only while load() or show() is running, so an event delivered synchronously from either
    // call is caught by record().
    bool inCall = false;
    bool outOfOrder = false;  // an event on another thread or inside load/show

    // Creates a fresh ad, subscribes to its events and only then starts loading, so that even an
    // immediate report would be recorded. The probe keeps one ad: a second call replaces the
    // pointer held from the first.
    void Load() {
        // The two kinds offer different events. The rewarded branch also listens for a failed show
        // and for the reward, the interstitial branch for leaving the application; the shared base
        // pointer is enough for the load and show that follow.
        if (rewarded) {
            auto r = ads::RewardedAd::create(*this, unitId);
            r->onAdLoaded.subscribe(this, &AdProbe::loaded);
            r->onAdFailedToLoad.subscribe(this, &AdProbe::failed);
            r->onAdOpening.subscribe(this, &AdProbe::opening);
            r->onAdFailedToShow.subscribe(this, &AdProbe::failedToShow);
            r->onUserEarnedReward.subscribe(this, &AdProbe::earned);
            r->onAdClosed.subscribe(this, &AdProbe::closed);
            ad = r;
        } else {
            auto i = ads::InterstitialAd::create(*this, unitId);
            i->onAdLoaded.subscribe(this, &AdProbe::loaded);
            i->onAdFailedToLoad.subscribe(this, &AdProbe::failed);
            i->onAdOpening.subscribe(this, &AdProbe::opening);
            i->onAdClosed.subscribe(this, &AdProbe::closed);
            i->onAdLeavingApplication.subscribe(this, &AdProbe::leaving);
            ad = i;
        }
        inCall = true;
        ad->load(ads::AdRequest::Builder().build());
        inCall = false;
    }
    void Show() {
        inCall = true;
        ad->show();
        inCall = false;
    }

private:
    void record(std::string what) {
        // The flag is sticky: one misplaced event keeps it true for the rest of the probe's life,
        // so a single check at the end of a test covers every event before it.
        outOfOrder = outOfOrder || inCall || std::this_thread::get_id() != gameThread;
        events.push_back(std::move(what));
    }
    void loaded(ads::Ad&, const ads::AdEventArgs&) { record("loaded"); }
    void opening(ads::Ad&, const ads::AdEventArgs&) { record("opening"); }
    void closed(ads::Ad&, const ads::AdEventArgs&) { record("closed"); }
    void leaving(ads::Ad&, const ads::AdEventArgs&) { record("leaving"); }
    void failed(ads::Ad&, const ads::AdErrorEventArgs& e) { record("failed to load: " + e.message); }
    void failedToShow(ads::Ad&, const ads::AdErrorEventArgs& e) { record("failed to show: " + e.message); }
    // std::to_string writes a floating-point amount with six decimals, so the configured 2.5 is
    // recorded as "2.500000", the form the expected lists use.
    void earned(ads::Ad&, const ads::Reward& r) { record("reward " + r.type + " " + std::to_string(r.amount)); }
};

// Builds a private asset folder for each test, then drives a real runtime over it frame by frame.
// Tests adjust the settings or scene files first, call start(), advance time with frames() or
// seconds(), and judge the result by the log, the advert object in the scene and the taps that
// reach the pedal.
class AdsTest : public ::testing::Test {
protected:
    // The mode variable is cleared first because it overrides the settings file, so a value
    // inherited from the shell would change the outcome of tests. Only the advert template and the
    // UI sprites are copied from the real assets; settings and scenes are written here, so edits
    // to the shipped ones do not affect the tests.
    void SetUp() override {
        ::unsetenv(ads::kAdsModeVariable);
        const std::filesystem::path real = CRATERRUN_ASSET_DIR;
        std::filesystem::create_directories(assets() / "templates");
        std::filesystem::copy_file(real / "templates" / "house_advert.json", assets() / "templates" / "house_advert.json");
        std::filesystem::create_directories(assets() / "sprites");
        std::filesystem::copy(real / "sprites" / "ui", assets() / "sprites" / "ui", std::filesystem::copy_options::recursive);
        writeSettings(kSettings);
        writeLevel(false);
        // A level screen below the advert: a full-screen pedal that notes every tap.
        writeFile(assets() / "scenes" / "Empty.json", R"({"objects": [{"name": "Nothing"}]})");
        // A scene with no AdsVideo and no pedal, so the only adverts in it are those the probe
        // asks for. video() must not be used here, since it would dereference a null pointer.
        writeFile(assets() / "scenes" / "Probe.json", R"({"objects": [
            {"name": "Owner", "components": [{"type": "AdProbe"}]}]})");
    }
    // The environment belongs to the whole process, so a mode set by one test would otherwise
    // reach the tests that run after it.
    void TearDown() override { ::unsetenv(ads::kAdsModeVariable); }

    std::filesystem::path assets() const { return dir.path() / "assets"; }
    void writeSettings(const std::string& text) { writeFile(assets() / "data" / "ads.json", text); }
    void writeLevel(bool adsTest) {
        // The scene text is joined from two raw strings with the boolean between them, giving
        // "Ads_test": true or false as a JSON literal without quotes. The pedal's anchors run from
        // 0 to 1 with no size difference, so it fills the screen and a tap anywhere on the level
        // hits it.
        writeFile(assets() / "scenes" / "Level.json", std::string(R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera",
             "components": [{"type": "AdsVideo", "Ads_test": )") + (adsTest ? "true" : "false") + R"(}]},
            {"name": "Screen", "components": [{"type": "Canvas"}], "children": [
                {"name": "Pedal", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    {"type": "Image"}, {"type": "Probe", "label": "pedal"},
                    {"type": "Button", "onClick": [{"target": ".", "call": "Probe.StartWaiter"}]}]}]}]})");
    }
    // Replaces the runtime with a new one each time, so tests that loop over cases can call it
    // once per case and count log lines from zero. Files must be written before the call.
    void start(const std::string& scene = "Level") {
        auto config = testConfig(dir.path() / "data");
        config.assetDir = assets();
        runtime = makeRuntime(config);
        registerProbe(runtime->registry());
        runtime->registry()
            .add<AdProbe>("AdProbe")
            .field("rewarded", &AdProbe::rewarded)
            .field("unitId", &AdProbe::unitId)
            .op("Load", &AdProbe::Load)
            .op("Show", &AdProbe::Show);
        // The probe types have to be registered before this point, because the scene files name
        // them as component types. On failure the last log line is printed as the likely reason.
        ASSERT_TRUE(runtime->loadScene(scene)) << lastLine();
    }
    void frames(int n) { runFrames(*runtime, n); }
    // Converts seconds to frames at sixty per second, rounding to the nearest whole frame. For 1.4
    // seconds that is 84 frames; without the added half, a product that lands just below 84 would
    // be cut to 83.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    cr::Scene& scene() { return *runtime->activeScene(); }
    game::AdsVideo& video() { return *scene().findComponent<game::AdsVideo>(); }
    AdProbe& probe() { return *scene().findComponent<AdProbe>(); }
    // Null while no advert is open, which is how the tests tell whether one is on screen. The
    // advert lives in the active scene under this name.
    cr::GameObject* advert() { return scene().find("House advert"); }
    const std::vector<std::string>& log() { return runtime->log().lines(); }
    std::string lastLine() { return log().empty() ? "" : log().back(); }
    // Counts whole-line matches over the entire log of the current runtime. The log continues
    // across scene changes, so after a second loadScene the count includes lines from the first
    // scene.
    int count(const std::string& line) { return static_cast<int>(std::count(log().begin(), log().end(), line)); }
    int countStarting(const std::string& prefix) {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        return static_cast<int>(std::count_if(log().begin(), log().end(), [&](auto& l) { return l.rfind(prefix, 0) == 0; }));
    }
    // Goes through the registered type information rather than the C++ member, so it also proves
    // that the field is exposed under that name. The name must be registered and hold a string.
    std::string field(cr::Component& c, const char* name) { return c.typeInfo()->field(name)->get(c).get<std::string>(); }
    void callOp(cr::Component& c, const char* name) { c.typeInfo()->op(name)->call(c, nullptr); }
    // Goes through the UI system's pointer handling, so whatever lies on top at that point
    // receives the tap. Down and up at the same place make a complete click.
    void tapCentre() {
        auto* ui = cr::uiSystemOf(scene());
        ui->pointer(0, cr::PointerPhase::Down, {960, 540});
        ui->pointer(0, cr::PointerPhase::Up, {960, 540});
    }
    // A pedal tap runs the button's Probe.StartWaiter call, which shows up in the probe log as a
    // line with this prefix. The number is a running total since start().
    int pedalTaps() { return static_cast<int>(linesStarting(runtime->shared<ProbeLog>(), "wait-begin:pedal").size()); }
    // Presses the button component directly, without a pointer position. An advert must be open,
    // since advert() is dereferenced unchecked.
    void clickClose() {
        auto* close = advert()->findChild("Close")->getComponent<cr::Button>();
        close->press();
        close->release();
    }

    // Declared before the runtime on purpose of order: members are destroyed in reverse, so the
    // runtime goes first, while its asset and data folders still exist.
    TempDir dir;
    std::unique_ptr<cr::Runtime> runtime;
};

// --- the level's interstitial ---

TEST_F(AdsTest, TheLoadedLineIsWrittenOnceAfterTheDelayOfRealTimeEvenWhilePaused) {
    start();
    runtime->time().timeScale = 0;  // the pause panel stops game time, not the advert service
    // 84 frames fall short of the 90 that make up the 1.5 second delay; the 12 frames added below
    // bring the total to 96, past it.
    seconds(1.4);
    EXPECT_EQ(count(kLoaded), 0) << "loaded before the delay";
    EXPECT_EQ(field(video(), "interstitial"), "loading");
    seconds(0.2);
    EXPECT_EQ(count(kLoaded), 1);
    EXPECT_EQ(field(video(), "interstitial"), "loaded");
    seconds(3);
    EXPECT_EQ(count(kLoaded), 1);
    EXPECT_EQ(countStarting("Handle"), 1) << "no other advert event without a show";
}

TEST_F(AdsTest, EventsReachTheHandlersFromTheFrameLoopNeverInsideTheCall) {
    // This replaces the whole file, so settings not named here take their defaults; with no delay,
    // any event that comes early can only be due to the call itself.
    writeSettings(R"({"loadDelaySeconds": 0})");
    start();
    EXPECT_EQ(count(kLoaded), 0) << "even with no delay, the set-up's load reports at the next frame";
    frames(1);
    ASSERT_EQ(count(kLoaded), 1);
    // Called through the registry, as a scene file or the runner would, where other tests call the
    // method directly.
    callOp(video(), "GameOver");
    ASSERT_NE(advert(), nullptr) << "the house advert appears at once";
    EXPECT_EQ(count(kOpened), 0) << "opening is not reported from inside GameOver";
    frames(1);
    EXPECT_EQ(count(kOpened), 1);
}

TEST_F(AdsTest, GameOverBeforeTheAdvertHasLoadedShowsNothing) {
    start();
    seconds(0.5);
    video().GameOver();
    EXPECT_EQ(advert(), nullptr);
    // Runs past the end of the delay to show that the earlier GameOver was not remembered: the
    // advert finishes loading at 1.5 seconds and still does not open by itself.
    seconds(2);
    EXPECT_EQ(count(kLoaded), 1) << "the load still completes";
    EXPECT_EQ(advert(), nullptr);
    EXPECT_EQ(count(kOpened), 0);
    tapCentre();
    EXPECT_EQ(pedalTaps(), 1) << "the level's screen keeps its input";
}

TEST_F(AdsTest, TheHouseAdvertCoversTheScreenTakesEveryTapAndClosesWithItsButton) {
    start();
    seconds(2);
    video().GameOver();
    cr::GameObject* shown = advert();
    ASSERT_NE(shown, nullptr);
    // The order must be above zero for the advert to be drawn over the level's own canvas, which
    // sets none in the scene file.
    EXPECT_GT(shown->getComponent<cr::Canvas>()->sortOrder, 0);
    const cr::UiRect picture = shown->findChild("Picture")->getComponent<cr::RectTransform>()->rect();
    EXPECT_EQ(picture.w, cr::kCanvasWidth);
    EXPECT_EQ(picture.h, cr::kCanvasHeight);
    EXPECT_EQ(shown->findChild("Picture")->getComponent<cr::Image>()->sprite.name, "ui/house_advert.svg");
    frames(1);
    EXPECT_EQ(count(kOpened), 1);
    EXPECT_EQ(field(video(), "interstitial"), "showing");

    // The pedal covers this point too, so an unchanged tap count proves that the advert took the
    // tap, and the missing closed line proves that the tap did not dismiss it.
    tapCentre();
    frames(1);
    EXPECT_EQ(pedalTaps(), 0) << "the pedal under the advert got a tap";
    EXPECT_EQ(count(kClosed), 0);

    clickClose();
    EXPECT_EQ(advert(), nullptr) << "closing removes the advert at once";
    EXPECT_EQ(count(kClosed), 0) << "closed is reported from the frame loop";
    frames(1);
    EXPECT_EQ(count(kClosed), 1);
    tapCentre();
    EXPECT_EQ(pedalTaps(), 1) << "input returns to the level";

    // The single interstitial is spent. The three seconds that follow are twice the load delay,
    // long enough for a hidden reload to show up as a second loaded line.
    video().GameOver();
    EXPECT_EQ(advert(), nullptr) << "one interstitial per level scene: nothing left to show";
    seconds(3);
    EXPECT_EQ(count(kOpened), 1);
    EXPECT_EQ(count(kClosed), 1);
    EXPECT_EQ(count(kLoaded), 1) << "never reloaded within the scene";
}

TEST_F(AdsTest, EscapeClosesTheAdvertAndTheMoreButtonLeavesTheApplicationOnce) {
    start();
    seconds(2);
    video().GameOver();
    ASSERT_NE(advert(), nullptr);
    auto* more = advert()->findChild("More")->getComponent<cr::Button>();
    // Two full clicks before any frame runs must still produce one leaving line.
    more->press();
    more->release();
    more->press();
    more->release();
    frames(1);
    EXPECT_EQ(count(kLeaving), 1);
    EXPECT_NE(advert(), nullptr) << "tapping through does not close the advert";
    auto* ui = cr::uiInputOf(scene());
    ui->key("Escape", true);
    ui->key("Escape", false);
    EXPECT_EQ(advert(), nullptr);
    frames(1);
    EXPECT_EQ(count(kClosed), 1);
    EXPECT_EQ(count(kLeaving), 1);
}

TEST_F(AdsTest, TheUnitIdComesFromAds_testAndTheSettings) {
    struct Case {
        bool adsTest;
        std::string unit;
        std::string caption;  // a test unit's advert says so
    };
    const std::string ordinary = "Реклама: пикап перепрыгнет любой кратер!";
    // The ordinary case uses the interstitial unit from the settings and the other case the test
    // unit. Captions are compared in full, so a change to the wording shown by the advert has to
    // be repeated here.
    for (const Case& c : {Case{false, "house-interstitial-001", ordinary}, Case{true, "house-test-000", "Тестовая реклама"}}) {
        SCOPED_TRACE(c.adsTest ? "Ads_test true" : "Ads_test false");
        writeLevel(c.adsTest);
        start();
        EXPECT_EQ(field(video(), "adUnitId"), c.unit);
        seconds(2);
        ASSERT_EQ(count(kLoaded), 1);
        video().GameOver();
        ASSERT_NE(advert(), nullptr);
        EXPECT_EQ(advert()->findChild("Caption")->getComponent<cr::Text>()->text, c.caption);
    }
}

TEST_F(AdsTest, ModesMakeLoadsOrShowsFail) {
    struct Case {
        const char* mode;
        const char* fromEnvironment;  // null: the settings file's mode
        double reportAfter;           // seconds until the load's outcome is logged
        std::string outcome;
    };
    // The rows cover a failure after the normal delay, an immediate failure, and the environment
    // overriding the file in both directions: "off" beats "normal", and "fail-shows" beats "off".
    // In the fail-shows rows the load succeeds and only GameOver comes to nothing.
    const Case cases[] = {
        {"fail-loads", nullptr, 1.5, kFailedPrefix + "no advert to serve (ads mode fail-loads)"},
        {"off", nullptr, 1.0 / 60, kFailedPrefix + "adverts are switched off (ads mode off)"},
        {"normal", "off", 1.0 / 60, kFailedPrefix + "adverts are switched off (ads mode off)"},
        {"fail-shows", nullptr, 1.5, kLoaded},
        {"off", "fail-shows", 1.5, kLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " / " + (c.fromEnvironment ? c.fromEnvironment : "-"));
        // Only the mode is written, so the load delay is the default 1.5 seconds that the longer
        // rows expect.
        writeSettings(std::string(R"({"mode": ")") + c.mode + R"("})");
        if (c.fromEnvironment)
            ::setenv(ads::kAdsModeVariable, c.fromEnvironment, 1);
        else
            ::unsetenv(ads::kAdsModeVariable);
        start();
        // Stops one frame short of the expected report: 89 frames for the 1.5 second rows and none
        // for the rows that report at the next frame. The two frames after the check allow one for
        // the report and one for rounding in the accumulated time.
        seconds(c.reportAfter - 1.0 / 60);
        EXPECT_EQ(countStarting("Handle"), 0) << "reported too early";
        frames(2);
        EXPECT_EQ(count(c.outcome), 1);
        EXPECT_EQ(countStarting("Handle"), 1);
        video().GameOver();
        EXPECT_EQ(advert(), nullptr);
        seconds(2);
        EXPECT_EQ(count(kOpened), 0);
        // A refused interstitial show writes no event line, so the load's outcome remains the only
        // one.
        EXPECT_EQ(countStarting("Handle"), 1);
    }
}

TEST_F(AdsTest, ASceneChangeWhileLoadingDeliversNothingToTheGoneComponent) {
    start();
    seconds(0.5);
    runtime->requestLoad("Empty");
    // Reaches 3.5 seconds in all, well past the moment the abandoned load would have reported.
    seconds(3);
    EXPECT_EQ(countStarting("Handle"), 0);
    // The next level gets its own advert, and only one loaded line: the old load did not leak into it.
    ASSERT_TRUE(runtime->loadScene("Level"));
    // The log is the same one as before the scene change, so a total of one can only be the new
    // scene's load; a leaked report would make it two.
    seconds(2);
    EXPECT_EQ(count(kLoaded), 1);
}

TEST_F(AdsTest, ASceneChangeWhileTheAdvertIsOpenTakesItAwayWithoutAClosedLine) {
    start();
    seconds(2);
    video().GameOver();
    frames(1);
    ASSERT_EQ(count(kOpened), 1);
    ASSERT_TRUE(runtime->loadScene("Level"));
    EXPECT_EQ(advert(), nullptr);
    seconds(2);
    EXPECT_EQ(count(kClosed), 0) << "the old AdsVideo is gone";
    // One loaded line from each of the two scenes, both in the same log.
    EXPECT_EQ(count(kLoaded), 2);
    video().GameOver();
    EXPECT_NE(advert(), nullptr) << "the new scene can show its own advert";
}

TEST_F(AdsTest, DestroyingTheOwnerWhileTheAdvertIsOpenClosesItSilently) {
    start();
    seconds(2);
    video().GameOver();
    // No frame has run since GameOver, so the opening event is still waiting when the camera,
    // which carries AdsVideo, is destroyed. That makes this a test of queued events as well as of
    // the open advert.
    scene().destroy(*scene().find("Main Camera"));
    frames(1);
    EXPECT_EQ(advert(), nullptr) << "an advert with no owner does not stay on screen";
    EXPECT_EQ(countStarting("Handle"), 1) << "only the loaded line; opening was dropped with its owner";
    tapCentre();
    EXPECT_EQ(pedalTaps(), 1);
}

TEST_F(AdsTest, BadSettingsAreLoggedAndReplacedByDefaults) {
    struct Case {
        std::string name;
        std::optional<std::string> text;  // none: no settings file at all
        std::string logged;
        std::string interstitialUnit;
    };
    // The "unknown mode" row also names a valid unit, which must still be used: one bad value
    // falls back alone and does not discard the rest of the file.
    const Case cases[] = {
        {"missing", std::nullopt, "ads: assets/data/ads.json not found; using the default advert settings",
         "house-interstitial-001"},
        {"not JSON", "{\"mode\": \"off\",", "ads: assets/data/ads.json is not a JSON object; using the default advert settings",
         "house-interstitial-001"},
        {"a list", "[1, 2]", "ads: assets/data/ads.json is not a JSON object; using the default advert settings",
         "house-interstitial-001"},
        {"unknown mode", R"({"mode": "quiet", "interstitialUnitId": "other-7"})",
         "ads: unknown mode \"quiet\" in assets/data/ads.json (expected normal, fail-loads, fail-shows or off); using normal",
         "other-7"},
        {"bad delay", R"({"loadDelaySeconds": -3})",
         "ads: setting \"loadDelaySeconds\" must be a number of seconds from 0 to 600; using 1.5",
         "house-interstitial-001"},
        {"misspelt key", R"({"moed": "off"})", "ads: unknown setting \"moed\" in assets/data/ads.json ignored",
         "house-interstitial-001"},
        {"empty id", R"({"interstitialUnitId": ""})",
         "ads: setting \"interstitialUnitId\" must be a non-empty string; using \"house-interstitial-001\"",
         "house-interstitial-001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp and the previous case leave a settings file behind, so it is removed first;
        // otherwise the "missing" case would read an old one.
        std::filesystem::remove(assets() / "data" / "ads.json");
        if (c.text) writeSettings(*c.text);
        start();
        // Exactly one line, so a problem must be neither passed over nor repeated.
        EXPECT_EQ(count(c.logged), 1);
        EXPECT_EQ(field(video(), "adUnitId"), c.interstitialUnit);
        seconds(1.4);
        EXPECT_EQ(count(kLoaded), 0) << "the default delay applies";
        seconds(0.2);
        EXPECT_EQ(count(kLoaded), 1) << "the default mode is normal";
    }
}

TEST_F(AdsTest, AnUnknownModeInTheEnvironmentIsLoggedAndTheFileWins) {
    writeSettings(R"({"mode": "fail-loads"})");
    ::setenv(ads::kAdsModeVariable, "none", 1);
    start();
    EXPECT_EQ(count("ads: unknown mode \"none\" in CRATERRUN_ADS_MODE (expected normal, fail-loads, fail-shows or off); "
                    "using fail-loads"),
              1);
    seconds(2);
    EXPECT_EQ(count(kFailedPrefix + "no advert to serve (ads mode fail-loads)"), 1);
}

// --- the client itself, as the garage's rewarded ad will use it ---

class AdClientTest : public AdsTest {
protected:
    // Loads the probe scene, sets the kind and unit over the probe's defaults, and starts the load
    // in that order. On return the load is under way and nothing has been reported yet, since no
    // frame has run.
    void startProbe(bool rewarded, const std::string& unit) {
        start("Probe");
        probe().rewarded = rewarded;
        probe().unitId = unit;
        probe().Load();
    }
    // Compares the complete list, so an extra, missing or reordered event fails just as a wrong
    // text does. The list keeps growing over the probe's life, so a later call must name the
    // earlier events again.
    void expectEvents(const std::vector<std::string>& expected) {
        EXPECT_EQ(probe().events, expected);
        EXPECT_FALSE(probe().outOfOrder) << "an event came from inside load/show or from another thread";
    }
};

TEST_F(AdClientTest, ARewardedAdvertWatchedToTheEndRewardsBeforeItCloses) {
    startProbe(true, "house-rewarded-001");
    seconds(2);
    probe().Show();
    // 306 frames, just past the 300 that make up the five seconds needed for the reward.
    seconds(5.1);
    ASSERT_NE(advert(), nullptr);
    clickClose();
    frames(1);
    expectEvents({"loaded", "opening", "reward coins 2.500000", "closed"});
    // A shown advert is used up: it does not return to the loaded state after closing, and another
    // show would need a new load.
    EXPECT_EQ(probe().ad->state(), ads::AdState::Shown);
    EXPECT_FALSE(probe().ad->isLoaded());
}

TEST_F(AdClientTest, ARewardedAdvertClosedEarlyOnlyCloses) {
    startProbe(true, "house-test-000");
    seconds(2);
    probe().Show();
    // 288 frames, short of the 300 needed. The further second after closing takes the total past
    // five, showing that the reward timer does not run on once the advert is gone.
    seconds(4.8);
    clickClose();
    seconds(1);
    expectEvents({"loaded", "opening", "closed"});
}

TEST_F(AdClientTest, RewardedShowFailuresAreReported) {
    struct Case {
        std::string name;
        std::string mode;
        double waitBeforeShow;
        std::vector<std::string> events;
    };
    // In the first row the show comes at 0.5 seconds, before the 1.5 second delay is over, so the
    // failure is the only event. In the second the load succeeds and is listed first.
    const Case cases[] = {
        {"not loaded yet", "normal", 0.5, {"failed to show: the advert has not loaded"}},
        {"fail-shows", "fail-shows", 2, {"loaded", "failed to show: the advert cannot be shown (ads mode fail-shows)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(R"({"mode": ")" + c.mode + R"("})");
        startProbe(true, "house-rewarded-001");
        seconds(c.waitBeforeShow);
        probe().Show();
        EXPECT_EQ(advert(), nullptr);
        frames(1);
        expectEvents(c.events);
    }
}

TEST_F(AdClientTest, OnlyOneAdvertIsOnScreenAtATime) {
    startProbe(true, "house-rewarded-001");
    // Owned by the same probe but with its own handler, so its events stay out of the probe's
    // list. It loads alongside the probe's ad, and both are ready after two seconds.
    auto second = ads::RewardedAd::create(probe(), "house-rewarded-001");
    std::vector<std::string> secondEvents;
    second->onAdFailedToShow.subscribe([&](ads::Ad&, const ads::AdErrorEventArgs& e) { secondEvents.push_back(e.message); });
    second->load(ads::AdRequest::Builder().build());
    seconds(2);
    probe().Show();
    second->show();
    frames(1);
    EXPECT_EQ(secondEvents, std::vector<std::string>{"another advert is on screen"});
    EXPECT_TRUE(second->isLoaded()) << "a refused show keeps the advert for later";
    clickClose();
    // Shown straight after the close with no frame between, so closing must free the screen at
    // once and not when the closed event is delivered.
    second->show();
    EXPECT_NE(advert(), nullptr);
}

TEST_F(AdClientTest, AnAdIsServedOnlyByItsOwnUnitsAndTheTestUnit) {
    struct Case {
        bool rewarded;
        std::string unit;
        std::string first;
    };
    // The two mismatched rows use a unit that exists but belongs to the other kind, and the
    // message names the kind that was asked for. The test unit serves both kinds.
    const Case cases[] = {
        {true, "house-rewarded-001", "loaded"},
        {true, "house-test-000", "loaded"},
        {true, "house-interstitial-001", "failed to load: unknown rewarded ad unit 'house-interstitial-001'"},
        {false, "house-rewarded-001", "failed to load: unknown interstitial ad unit 'house-rewarded-001'"},
        {false, "house-test-000", "loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        startProbe(c.rewarded, c.unit);
        seconds(2);
        expectEvents({c.first});
    }
}

TEST_F(AdClientTest, AnOwnerDestroyedInTheFrameOfTheEventGetsNoCall) {
    writeSettings(R"({"loadDelaySeconds": 0})");
    startProbe(false, "house-interstitial-001");
    // Held past the end of the frame so the test can look; the runtime frees the rest of it.
    const auto kept = std::static_pointer_cast<AdProbe>(probe().shared_from_this());
    // Destroyed before the first frame, when the load with no delay would have reported. The
    // pointer had to be taken beforehand, because the probe can no longer be found through the
    // scene afterwards.
    scene().destroy(*scene().find("Owner"));
    frames(2);
    EXPECT_TRUE(kept->events.empty()) << "the load finished after its owner was destroyed, but was reported";
}

TEST_F(AdClientTest, ADestroyedAdReportsNothingMore) {
    startProbe(false, "house-interstitial-001");
    seconds(2);
    probe().Show();
    // The opening event has not been delivered yet, as no frame has run since Show(), so
    // destroying the ad must drop it along with the advert on screen.
    probe().ad->destroy();
    frames(1);
    EXPECT_EQ(advert(), nullptr);
    expectEvents({"loaded"});
    // Loading a destroyed ad again must stay silent: two seconds cover the 1.5 second delay, and
    // neither a success nor a failure is recorded.
    probe().ad->load(ads::AdRequest::Builder().build());
    seconds(2);
    expectEvents({"loaded"});
}

}  // namespace
}  // namespace crtest
