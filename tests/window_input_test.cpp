// The window's input and run control: gamepad buttons and sticks as key names, keys held by several
// things at once, finger pointer ids, the app pause state, frame pacing, and the windowed binary ending
// on SIGTERM or SIGINT with the quit notification (the save store saves) or refusing to start without a
// display.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/window/frame_pacer.h"
#include "platform/window/gamepad_keys.h"
#include "platform/window/key_holds.h"
#include "platform/window/pause_state.h"
#include "platform/window/pointer_ids.h"
#include "support/run_binary.h"  // shellQuote
#include "support/test_runtime.h"

namespace {

using cr::KeyChange;
using cr::PadAxis;
using cr::PadButton;

TEST(GamepadKeys, ButtonsAndTheDpadActAsTheKeyboardDoes) {
    struct Case {
        PadButton button;
        const char* key;
    };
    for (const Case& c : {Case{PadButton::DpadRight, "Right"}, Case{PadButton::DpadLeft, "Left"},
                          Case{PadButton::DpadUp, "Up"}, Case{PadButton::DpadDown, "Down"}, Case{PadButton::A, "Space"},
                          Case{PadButton::B, "Escape"}, Case{PadButton::Start, "Escape"}}) {
        cr::KeyHolds holds;
        cr::GamepadKeys pad(holds, "pad0");
        EXPECT_EQ(pad.button(c.button, true), (std::vector<KeyChange>{{c.key, true}})) << c.key;
        EXPECT_EQ(pad.button(c.button, false), (std::vector<KeyChange>{{c.key, false}})) << c.key;
    }
    cr::KeyHolds holds;
    cr::GamepadKeys pad(holds, "pad0");
    EXPECT_TRUE(pad.button(PadButton::Other, true).empty());
    // B and Start both hold Escape: it comes up only when both are up.
    EXPECT_EQ(pad.button(PadButton::B, true).size(), 1u);
    EXPECT_TRUE(pad.button(PadButton::Start, true).empty());
    EXPECT_TRUE(pad.button(PadButton::B, false).empty());
    EXPECT_EQ(pad.button(PadButton::Start, false), (std::vector<KeyChange>{{"Escape", false}}));
}

TEST(GamepadKeys, SticksAndTheTriggerPressPastADeadZoneWithHysteresis) {
    cr::KeyHolds holds;
    cr::GamepadKeys pad(holds, "pad0");
    struct Step {
        PadAxis axis;
        float value;
        std::vector<KeyChange> expected;
    };
    const Step steps[] = {
        {PadAxis::LeftX, 0.2f, {}},                                  // resting wobble
        {PadAxis::LeftX, 0.6f, {{"Right", true}}},
        {PadAxis::LeftX, 0.4f, {}},                                  // still held inside the hysteresis
        {PadAxis::LeftX, 0.3f, {{"Right", false}}},
        {PadAxis::LeftX, 0.45f, {}},                                 // not far enough to press again
        {PadAxis::LeftX, -0.7f, {{"Left", true}}},
        {PadAxis::LeftX, 0.9f, {{"Left", false}, {"Right", true}}},  // flicked straight across
        {PadAxis::LeftX, 0, {{"Right", false}}},
        {PadAxis::LeftY, -0.8f, {{"Up", true}}},                     // stick y grows downwards
        {PadAxis::LeftY, 0.8f, {{"Up", false}, {"Down", true}}},
        {PadAxis::LeftY, 0.1f, {{"Down", false}}},
        {PadAxis::RightTrigger, 0.3f, {}},
        {PadAxis::RightTrigger, 0.7f, {{"Space", true}}},
        {PadAxis::RightTrigger, 0.1f, {{"Space", false}}},
        {PadAxis::Other, 1, {}},
    };
    int i = 0;
    for (const Step& s : steps) EXPECT_EQ(pad.axis(s.axis, s.value), s.expected) << "step " << i++;
}

TEST(KeyHolds, AKeyHeldByTheKeyboardAndAPadComesUpWithTheLastOfThem) {
    cr::KeyHolds holds;
    cr::GamepadKeys pad(holds, "pad3");
    EXPECT_EQ(holds.set("Right", "keyboard", true), std::optional<bool>(true));
    EXPECT_TRUE(pad.button(PadButton::DpadRight, true).empty());  // already down
    EXPECT_TRUE(pad.axis(PadAxis::LeftX, 0.9f).empty());
    EXPECT_EQ(holds.set("Right", "keyboard", false), std::nullopt);
    EXPECT_TRUE(pad.button(PadButton::DpadRight, false).empty());  // the stick still holds it
    EXPECT_EQ(pad.axis(PadAxis::LeftX, 0), (std::vector<KeyChange>{{"Right", false}}));
    // Unplugging a pad lets go of what it held, not of the keyboard's keys.
    holds.set("Space", "keyboard", true);
    pad.button(PadButton::A, true);
    pad.button(PadButton::DpadUp, true);
    EXPECT_EQ(pad.releaseAll(), (std::vector<KeyChange>{{"Up", false}}));
    EXPECT_EQ(holds.set("Space", "keyboard", false), std::optional<bool>(false));
    EXPECT_EQ(holds.set("Space", "keyboard", false), std::nullopt);  // a second release changes nothing
}

TEST(PointerIds, EachFingerGetsTheLowestFreeIdFromOne) {
    cr::PointerIds ids;
    EXPECT_EQ(ids.down(9001), 1);
    EXPECT_EQ(ids.down(42), 2);
    EXPECT_EQ(ids.down(9001), 1);  // the same finger again
    EXPECT_EQ(ids.up(9001), std::optional<int>(1));
    EXPECT_EQ(ids.find(9001), std::nullopt);
    EXPECT_EQ(ids.down(7), 1);  // the freed id comes back
    EXPECT_EQ(ids.down(8), 3);
    EXPECT_EQ(ids.find(42), std::optional<int>(2));
    EXPECT_EQ(ids.up(12345), std::nullopt);  // a lift we never saw go down
}

TEST(PauseState, OneNotificationWhenThePauseBeginsAndOneWhenAllOfItIsOver) {
    using R = cr::PauseState::Reason;
    cr::PauseState pause;
    struct Step {
        R reason;
        bool on;
        std::optional<bool> expected;
    };
    const Step steps[] = {
        {R::Unfocused, false, std::nullopt},  // focus gained at start: nothing to say
        {R::Minimised, true, true},
        {R::Unfocused, true, std::nullopt},   // minimising also takes the focus
        {R::Minimised, false, std::nullopt},  // restored, but not focused yet
        {R::Unfocused, false, false},
        {R::Background, true, true},
        {R::Background, true, std::nullopt},
        {R::Background, false, false},
    };
    int i = 0;
    for (const Step& s : steps) EXPECT_EQ(pause.set(s.reason, s.on), s.expected) << "step " << i++;
    EXPECT_FALSE(pause.paused());
}

TEST(FramePacer, SleepsUntilEachFrameIsDueAndClampsStalls) {
    using Clock = cr::FramePacer::Clock;
    using std::chrono::milliseconds;
    Clock::time_point now{};
    std::vector<double> sleptMs;
    cr::FramePacer pacer([&] { return now; },
                         [&](Clock::time_point until) {
                             sleptMs.push_back(std::chrono::duration<double, std::milli>(until - now).count());
                             now = until;
                         });
    EXPECT_NEAR(pacer.next(50), 0.02, 1e-9);  // the first frame counts as one frame
    now += milliseconds(5);                    // a quick frame: wait out the rest of its 20 ms
    EXPECT_NEAR(pacer.next(50), 0.02, 1e-6);
    ASSERT_EQ(sleptMs.size(), 1u);
    EXPECT_NEAR(sleptMs[0], 15, 1e-3);
    now += milliseconds(25);  // a slow frame: no sleep, the real time is reported
    EXPECT_NEAR(pacer.next(50), 0.025, 1e-6);
    EXPECT_EQ(sleptMs.size(), 1u);
    now += milliseconds(2000);  // a stall (the window was dragged): clamped
    EXPECT_DOUBLE_EQ(pacer.next(50), cr::FramePacer::kMaxFrameSeconds);
    now += milliseconds(1);  // the next frame keeps a full period after the stall, no catching up
    EXPECT_NEAR(pacer.next(50), 0.02, 1e-6);
    EXPECT_NEAR(sleptMs.back(), 19, 1e-3);
    now += milliseconds(3);  // a target of 0 or less: no pacing at all
    const size_t sleeps = sleptMs.size();
    EXPECT_NEAR(pacer.next(0), 0.003, 1e-6);
    EXPECT_EQ(sleptMs.size(), sleeps);
}

// The windowed game on SDL's dummy video driver (a real window driver without a screen).
class WindowedRun : public ::testing::Test {
protected:
    pid_t start(const std::string& script) {
        crtest::writeFile(dir_.path() / "script.txt", script);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A program started with SIGINT ignored (a background job without job control) keeps ignoring
            // it, as SDL does; the game under test starts the way a terminal starts it.
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string data = (dir_.path() / "data").string(), scriptFile = (dir_.path() / "script.txt").string();
            const std::string log = (dir_.path() / "out.txt").string();
            std::freopen(log.c_str(), "w", stderr);
            ::execl(CRATERRUN_BINARY, CRATERRUN_BINARY, "--scene", "Main", "--data-dir", data.c_str(), "--script",
                    scriptFile.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    // Waits (up to ten seconds) for a file the run writes.
    bool waitFor(const std::filesystem::path& file) {
        for (int i = 0; i < 1000; ++i) {
            if (std::filesystem::exists(file)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int finish(pid_t pid) {
        int raw = 0;
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(pid, &raw, WNOHANG) == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &raw, 0);
        return -2;  // it did not end
    }
    std::string prefs() {
        std::ifstream in(dir_.path() / "data" / "prefs.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    crtest::TempDir dir_;
};

TEST_F(WindowedRun, SigtermAndSigintEndTheRunThroughTheQuitNotification) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        std::filesystem::remove_all(dir_.path() / "data");
        const auto ready = dir_.path() / "ready.png";
        std::filesystem::remove(ready);
        // The money changes after the first save (the store writes the fresh record at start-up), so only
        // the save on quit can put 777 into the preferences.
        const pid_t pid = start("1 set SaveLoad.json.money 777\n3 shot " + ready.string() + "\n");
        ASSERT_TRUE(waitFor(ready)) << "the windowed run never reached frame 3";
        EXPECT_EQ(prefs().find("777"), std::string::npos);
        ::kill(pid, signal);
        EXPECT_EQ(finish(pid), 0);
        EXPECT_NE(prefs().find("money\\\":777"), std::string::npos) << prefs();
    }
}

TEST(WindowedBinary, WithoutADisplayItSaysSoAndExitsWithStatusOne) {
    crtest::TempDir dir;
    // Run it with no X display and the X11 driver forced, so no screen can be found.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " +
                                crtest::shellQuote(CRATERRUN_BINARY) + " --scene Main --data-dir " +
                                crtest::shellQuote(dir.path().string()) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[1024];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int raw = ::pclose(pipe);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << output;
    EXPECT_NE(output.find("no display can be opened"), std::string::npos) << output;
    EXPECT_NE(output.find("--headless"), std::string::npos) << output;
}

}  // namespace
