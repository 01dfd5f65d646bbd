// Audio: the mixer's decibel faders, sound sources keeping time through the real runtime with no sound
// device, and the software mixer that feeds a device when there is one. Clips are tiny WAV files the tests
// write themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/software_mixer.h"
#include "platform/scene.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

// The defaults keep clips tiny: half a second comes to 4000 frames and 8000 bytes of samples.
struct WavFormat {
    int rate = 8000;
    int channels = 1;
    int bits = 16;  // 8 or 16
};

// A PCM WAV of `seconds` of a steady tone at half scale.
std::string wavBytes(double seconds, WavFormat f) {
    // Rounded to whole frames. The header test works out its expected length with the same
    // expression, so 0.3 s at 11025 Hz, which lands on half a frame, rounds the same way on both
    // sides.
    const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * f.rate));
    const uint32_t bytesPerSample = static_cast<uint32_t>(f.bits / 8);
    const uint32_t dataBytes = frames * static_cast<uint32_t>(f.channels) * bytesPerSample;
    std::string out;
    // WAV numbers are little-endian, so bytes are shifted out lowest first and the result does not
    // depend on the host's byte order: 16 becomes 10 00 00 00 in hex.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint32_t v) {
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field: 4 bytes of "WAVE", 24 of format chunk
    // and 8 of data chunk header make the 36 that go on top of the samples.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(static_cast<uint32_t>(f.channels));
    u32(static_cast<uint32_t>(f.rate));
    // Bytes per second, then bytes per frame: 22050 Hz stereo at 16 bits gives 88200 and 4.
    u32(static_cast<uint32_t>(f.rate * f.channels) * bytesPerSample);
    u16(static_cast<uint32_t>(f.channels) * bytesPerSample);
    u16(static_cast<uint32_t>(f.bits));
    // This tag starts at byte 36, after 12 bytes of RIFF header and 24 of format chunk. The test
    // that inserts an extra chunk relies on that offset.
    out += "data";
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * 3.14159265 * 440.0 * i / f.rate);
        for (int c = 0; c < f.channels; ++c) {
            // 8-bit WAV samples are unsigned around 128, while 16-bit ones are signed around 0. At
            // half scale the bytes therefore run from about 64 to 192, and the 16-bit samples from
            // about -16384 to 16384.
            if (f.bits == 8)
                out.push_back(static_cast<char>(static_cast<uint8_t>(128 + std::lround(v * 127))));
            else
                u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
        }
    }
    return out;
}

class AudioTest : public ::testing::Test {
protected:
    // Each test gets a runtime of its own over a fresh folder, so faders, log lines and clips do
    // not carry over from one test to the next. The folders go into the config before the runtime
    // is made from it.
    void SetUp() override {
        auto config = testConfig(dir.path() / "data");
        config.assetDir = dir.path() / "assets";
        config.generatedAssetDir = dir.path() / "generated";
        runtime = makeRuntime(config);
        clip("half.wav", 0.5);  // 30 frames at 60 frames per second
    }
    void clip(const std::string& name, double seconds, WavFormat format = {}) {
        writeFile(dir.path() / "assets" / "sounds" / name, wavBytes(seconds, format));
    }
    void rawClip(const std::string& name, const std::string& bytes) {
        writeFile(dir.path() / "assets" / "sounds" / name, bytes);
    }
    // A scene of the given objects, loaded; a refusal carries the loader's log line.
    ::testing::AssertionResult load(const std::string& objectsJson, const std::string& name = "S") {
        // Loading under the same name again overwrites the scene file, which lets a test run
        // through several variants of one scene under the default name.
        writeFile(dir.path() / "assets" / "scenes" / (name + ".json"), R"({"objects": )" + objectsJson + "}");
        if (runtime->loadScene(name)) return ::testing::AssertionSuccess();
        const auto& lines = runtime->log().lines();
        return ::testing::AssertionFailure() << (lines.empty() ? "refused" : lines.back());
    }
    // One object "Speaker" with one AudioSource and the given extra fields.
    ::testing::AssertionResult loadSpeaker(const std::string& fields) {
        // The extra fields are spliced in as raw JSON after a comma, so they must be written
        // without a leading or trailing one. Empty text adds no comma, which keeps the JSON valid.
        return load(R"([{"name": "Speaker", "components": [{"type": "AudioSource", "clip": "half.wav")" +
                    (fields.empty() ? "" : ", " + fields) + "}]}]");
    }
    cr::AudioSource* source(const std::string& objectName = "Speaker") {
        // Gives null when the object or its AudioSource is missing, but most tests dereference the
        // result directly, so the name has to exist in the loaded scene. Tests call this again
        // after each load instead of keeping the pointer from the scene before.
        auto* o = runtime->activeScene()->findPath("/" + objectName, nullptr);
        return o ? o->getComponent<cr::AudioSource>() : nullptr;
    }
    // Frames of 1/60 s until the source stops; -1 if it still plays after `limit` frames.
    int framesUntilStopped(cr::AudioSource& s, int limit = 400) {
        // The check comes after the frame, so a source that had already stopped yields 1, not 0.
        // The default limit is about 6.7 s, far beyond the longest one-shot measured here, which
        // takes 60 frames.
        for (int n = 1; n <= limit; ++n) {
            runtime->frame(1.0 / 60);
            if (!s.isPlaying()) return n;
        }
        return -1;
    }
    int logLinesContaining(const std::string& text) {
        // Searches everything logged since SetUp made the runtime, so an expected count of 1 also
        // covers earlier loads and plays in the same test. A line counts once even if the text
        // occurs in it twice.
        const auto& lines = runtime->log().lines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.find(text) != std::string::npos; }));
    }

    // Declared before the runtime and so destroyed after it: the folder object outlives the
    // runtime that reads from it.
    TempDir dir;
    std::unique_ptr<cr::Runtime> runtime;
};

// --- the mixer ---

TEST_F(AudioTest, FadersMapDecibelsToGainAndRefuseUnknownParameters) {
    cr::AudioMixer& mixer = cr::audioMixer(*runtime);
    struct Case {
        float decibels;
        float gain;
    };
    // Gain is 10 to the power of decibels / 20, so -1 gives 0.891251 and 4 gives 1.584893. From
    // -80 down it is exactly 0, although -79 still gives a small gain.
    const Case cases[] = {{-88, 0}, {-80, 0}, {-79, 0.000112202f}, {-1, 0.891251f}, {0, 1}, {4, 1.584893f}};
    for (const auto& [parameter, group, other] : {std::tuple{"MusicVolume", "Music", "SFX"},
                                                  std::tuple{"SFXVolume", "SFX", "Music"}}) {
        for (const Case& c : cases) {
            ASSERT_TRUE(mixer.setFloat(parameter, c.decibels)) << parameter;
            // Starts at a value that is in none of the cases, so a getFloat that reported success
            // without writing would be noticed.
            float readBack = 123;
            ASSERT_TRUE(mixer.getFloat(parameter, readBack));
            EXPECT_EQ(readBack, c.decibels) << parameter;
            // The tolerance scales with the gain, because a fixed one wide enough for 1.58 could
            // hide an error at 0.0001. The small constant keeps it above zero for the silent
            // cases.
            EXPECT_NEAR(mixer.groupGain(group), c.gain, c.gain * 1e-5f + 1e-9f) << parameter << " at " << c.decibels;
            EXPECT_EQ(mixer.groupGain(other), 1.0f) << "setting " << parameter << " moved " << other;
        }
        // Back to 0 dB, since the next round expects this group to sit at gain 1. Left at 4 dB, it
        // would read 1.58 there and fail.
        mixer.setFloat(parameter, 0);
    }

    // A refused read must leave the caller's variable alone, which the 7 shows.
    float untouched = 7;
    EXPECT_FALSE(mixer.setFloat("Volume", -10));
    EXPECT_FALSE(mixer.getFloat("Volume", untouched));
    EXPECT_EQ(untouched, 7);
    // NaN is refused and the fader keeps the 0 dB set at the end of the loop above.
    EXPECT_FALSE(mixer.setFloat("MusicVolume", std::nanf("")));
    float music = 1;
    mixer.getFloat("MusicVolume", music);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(mixer.groupGain("Drums"), 0);
    // The mixer is the runtime's one shared instance, so a fader set through either call is seen
    // through the other.
    EXPECT_EQ(&mixer, &runtime->shared<cr::AudioMixer>());
}

TEST_F(AudioTest, FaderValuesSurviveASceneLoad) {
    ASSERT_TRUE(loadSpeaker(""));
    cr::AudioMixer& mixer = cr::audioMixer(*runtime);
    // -88 lies below the point of silence, yet it has to read back as -88 after the load: the
    // decibels are kept as set, and only the gain derived from them stops at 0.
    mixer.setFloat("MusicVolume", -88);
    mixer.setFloat("SFXVolume", 4);
    ASSERT_TRUE(load(R"([{"name": "Other"}])", "Next"));
    runFrames(*runtime, 2);
    float music = 0, sfx = 0;
    cr::AudioMixer& after = cr::audioMixer(*runtime);
    ASSERT_TRUE(after.getFloat("MusicVolume", music));
    ASSERT_TRUE(after.getFloat("SFXVolume", sfx));
    EXPECT_EQ(music, -88);
    EXPECT_EQ(sfx, 4);
    EXPECT_EQ(after.groupGain("Music"), 0);
    EXPECT_NEAR(after.groupGain("SFX"), 1.584893f, 1e-5f);
}

TEST_F(AudioTest, OutputGroupsInSceneFilesAreChecked) {
    // A group name the mixer does not know makes the whole scene load fail, and the log names the
    // field at fault.
    EXPECT_FALSE(loadSpeaker(R"("outputGroup": "Drums")"));
    EXPECT_EQ(logLinesContaining("AudioSource.outputGroup"), 1);
    ASSERT_TRUE(loadSpeaker(R"("outputGroup": "Music")"));
    EXPECT_EQ(source()->outputGroup.name, "Music");
    ASSERT_TRUE(loadSpeaker(""));
    EXPECT_EQ(source()->outputGroup.name, "SFX");
    // From code, the unknown name is refused more mildly than in a scene file: the source keeps
    // its former group and one line goes to the log.
    source()->setOutputGroup({"Drums"});
    EXPECT_EQ(source()->outputGroup.name, "SFX");
    EXPECT_EQ(logLinesContaining("unknown mixer group \"Drums\" for the sound on 'Speaker'"), 1);
}

// --- sources keeping time without a device ---

TEST_F(AudioTest, AOneShotPlaysForTheClipLengthOverPitchAndALoopKeepsPlaying) {
    struct Case {
        const char* fields;
        int frames;  // expected frames of 1/60 s until it stops; -1 = still playing at the limit
    };
    // The clip lasts 0.5 s, or 30 frames, divided by the pitch: at 1.5 that makes 20.
    const Case cases[] = {
        {R"("pitch": 1)", 30},
        {R"("pitch": 2)", 15},
        {R"("pitch": 1.5)", 20},
        {R"("pitch": 0.5)", 60},
        {R"("loop": true)", -1},
        {R"("loop": true, "pitch": 2)", -1},
    };
    for (const Case& c : cases) {
        // Loading the scene afresh for each case gives a source that has not played yet, which the
        // check before play() confirms.
        ASSERT_TRUE(loadSpeaker(c.fields)) << c.fields;
        cr::AudioSource& s = *source();
        EXPECT_FALSE(s.isPlaying()) << c.fields;
        s.play();
        EXPECT_TRUE(s.isPlaying()) << c.fields;
        const int frames = framesUntilStopped(s);
        // One frame of slack, because the end of the clip falls right on a frame boundary and
        // rounding may put it on either side.
        if (c.frames < 0)
            EXPECT_EQ(frames, -1) << c.fields;
        else
            EXPECT_NEAR(frames, c.frames, 1) << c.fields;
    }
}

TEST_F(AudioTest, TheClipLengthComesFromTheFileWhateverItsLayout) {
    struct Case {
        const char* name;
        double seconds;
        WavFormat format;
    };
    // Rate, channels and sample size differ in each case, so a length worked out from bytes with
    // the wrong one would show. The expected runs are 60, 15 and 45 frames.
    const Case cases[] = {
        {"mono8.wav", 1.0, {11025, 1, 8}},
        {"stereo16.wav", 0.25, {22050, 2, 16}},
        {"stereo8.wav", 0.75, {44100, 2, 8}},
    };
    for (const Case& c : cases) {
        clip(c.name, c.seconds, c.format);
        ASSERT_TRUE(load(std::string(R"([{"name": "Speaker", "components": [{"type": "AudioSource", "clip": ")") +
                         c.name + R"("}]}])"));
        source()->play();
        EXPECT_NEAR(framesUntilStopped(*source()), c.seconds * 60, 1) << c.name;
    }
}

TEST_F(AudioTest, SoundsRunOnRealTimeInSlowMotionAndWhilePaused) {
    // If sounds followed the scaled clock, the source would not stop at scale 0, would take 120
    // frames at 0.25 and would take 10 at 3. All three must take 30.
    for (float scale : {0.0f, 0.25f, 3.0f}) {
        runtime->time().timeScale = scale;
        ASSERT_TRUE(loadSpeaker(""));
        source()->play();
        EXPECT_NEAR(framesUntilStopped(*source()), 30, 1) << "time scale " << scale;
    }
}

TEST_F(AudioTest, AnAppInTheBackgroundIsSilentAndItsSoundsKeepTheirTime) {
    // Looping keeps the half-second sound from ending by itself during the test, so the voice can
    // drop out of the list only through the pause.
    ASSERT_TRUE(loadSpeaker(R"("loop": true, "volume": 0.5)"));
    source()->play();
    runFrames(*runtime, 2);
    auto& engine = cr::audioEngine(*runtime);
    ASSERT_EQ(engine.voices().size(), 1u);
    const float heard = engine.voices().front().gain;
    EXPECT_GT(heard, 0);
    // Going to the background sets the voice's gain to 0 but leaves the voice in the list, so the
    // sound keeps its place and comes back at the same gain.
    runtime->notifyPause(true);
    runFrames(*runtime, 2);
    ASSERT_EQ(engine.voices().size(), 1u);
    EXPECT_EQ(engine.voices().front().gain, 0) << "silent in the background";
    EXPECT_TRUE(source()->isPlaying()) << "but still playing";
    runtime->notifyPause(false);
    runFrames(*runtime, 1);
    EXPECT_EQ(engine.voices().front().gain, heard);
}

// Without a device nothing is handed over each frame: the voices are put together when asked, from the
// sources playing then, with their volume, pitch and group as they are then.
TEST_F(AudioTest, WithoutADeviceTheVoicesAreTheSoundsPlayingWhenAsked) {
    ASSERT_TRUE(load(R"([{"name": "Loop", "components": [{"type": "AudioSource", "clip": "half.wav", "loop": true,
                            "volume": 0.5, "outputGroup": "Music"}]},
                         {"name": "Shot", "components": [{"type": "AudioSource", "clip": "half.wav"}]}])"));
    auto& engine = cr::audioEngine(*runtime);
    ASSERT_FALSE(engine.hasDevice());
    EXPECT_TRUE(engine.voices().empty()) << "nothing plays yet";
    // The checks below find voices by index and count on "Loop" coming before "Shot".
    source("Loop")->play();
    source("Shot")->play();
    runFrames(*runtime, 2);
    ASSERT_EQ(engine.voices().size(), 2u);
    EXPECT_EQ(engine.voices()[0].gain, 0.5f);
    EXPECT_TRUE(engine.voices()[0].loop);
    EXPECT_FALSE(engine.voices()[1].loop);
    // No frame runs between these changes and the reads, so the new values can only come from a
    // list built on request. At -6 dB the fader gives about 0.501, which with volume 0.5 makes a
    // gain of about 0.25.
    cr::audioMixer(*runtime).setFloat("MusicVolume", -6.0f);
    source("Loop")->setPitch(2.0f);
    EXPECT_NEAR(engine.voices()[0].gain, 0.5f * cr::AudioMixer::decibelsToGain(-6.0f), 1e-6) << "the fader now";
    EXPECT_EQ(engine.voices()[0].pitch, 2.0f) << "the pitch now";
    // The serial is what tells a restarted sound from one that is still running, since the other
    // values of the voice stay the same after a second play().
    const uint32_t serial = engine.voices()[1].serial;
    source("Shot")->play();
    EXPECT_NE(engine.voices()[1].serial, serial) << "a play again is a new pass";
    source("Loop")->stop();
    ASSERT_EQ(engine.voices().size(), 1u) << "a stopped sound is no voice, in the same frame";
    EXPECT_FALSE(engine.voices()[0].loop);
    // The full 30 frames count from the second play() above, which threw away the two frames
    // already played.
    EXPECT_NEAR(framesUntilStopped(*source("Shot")), 30, 1) << "the one-shot still ends on its frame";
    EXPECT_TRUE(engine.voices().empty());
}

TEST_F(AudioTest, SwitchingLoopOffLetsTheCurrentPassFinish) {
    ASSERT_TRUE(loadSpeaker(R"("loop": true)"));
    cr::AudioSource& s = *source();
    s.play();
    runFrames(*runtime, 40);  // 0.667 s: a third into the second pass
    ASSERT_TRUE(s.isPlaying());
    s.setLoop(false);
    EXPECT_NEAR(framesUntilStopped(s), 20, 1);  // the rest of that pass, not a whole new one
}

// The clip field written under a playing sound stops it at the next frame, whatever the new name's length;
// the same name written again changes nothing.
TEST_F(AudioTest, AClipFieldChangedUnderAPlayingSoundStopsIt) {
    // The names cover a changed letter at equal length, one character less, one more, a difference
    // in case only, and none. A comparison by length or by prefix alone would miss some of them.
    const struct {
        const char* name;  // written to the clip field of a looping "half.wav"
        bool stops;
    } cases[] = {{"half.wav", false}, {"halt.wav", true}, {"half.wa", true}, {"half.wavx", true},
                 {"Half.wav", true},  {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadSpeaker(R"("loop": true)"));
        cr::AudioSource& s = *source();
        s.play();
        runFrames(*runtime, 3);
        ASSERT_TRUE(s.isPlaying());
        // Written straight to the field and not through setClip(), so the source has no chance to
        // react until the next frame compares the names.
        s.clip = cr::AudioClipName{c.name};
        EXPECT_TRUE(s.isPlaying()) << "until the frame's audio upkeep";
        runFrames(*runtime, 1);
        EXPECT_EQ(s.isPlaying(), !c.stops);
    }
}

TEST_F(AudioTest, PlayStartsAgainFromTheBeginning) {
    ASSERT_TRUE(loadSpeaker(""));
    cr::AudioSource& s = *source();
    s.play();
    // 10 frames of the clip are left here. The second play() must bring it back to the full 30.
    runFrames(*runtime, 20);
    s.play();
    EXPECT_NEAR(framesUntilStopped(s), 30, 1);
    s.play();
    runFrames(*runtime, 5);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, ASourceAddedDuringPlayPlaysThroughItsGroup) {
    ASSERT_TRUE(load(R"([{"name": "Main Camera"}])"));
    runFrames(*runtime, 1);
    auto* music = runtime->activeScene()->find("Main Camera")->addComponent<cr::AudioSource>();
    music->setClip({"half.wav"});
    music->playOnStart = true;
    music->setLoop(true);
    music->setOutputGroup({"Music"});
    music->play();
    runFrames(*runtime, 1);
    // One frame has been played, so switching the loop off leaves 29 of the 30.
    music->setLoop(false);
    EXPECT_NEAR(framesUntilStopped(*music), 29, 1);
    EXPECT_EQ(music->outputGroup.name, "Music");
}

TEST_F(AudioTest, EnablingPlaysOnStartSourcesAndDisablingOrHidingStopsThem) {
    ASSERT_TRUE(load(R"([
      {"name": "Engine", "components": [{"type": "AudioSource", "clip": "half.wav", "loop": true, "playOnStart": true}]},
      {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "half.wav", "loop": true}]},
      {"name": "Off", "components": [{"type": "AudioSource", "clip": "half.wav", "loop": true, "playOnStart": true,
                                      "enabled": false}]},
      {"name": "Hidden", "active": false,
       "components": [{"type": "AudioSource", "clip": "half.wav", "loop": true, "playOnStart": true}]}
    ])"));
    runFrames(*runtime, 1);
    EXPECT_TRUE(source("Engine")->isPlaying());
    EXPECT_FALSE(source("Quiet")->isPlaying());
    EXPECT_FALSE(source("Off")->isPlaying());
    EXPECT_FALSE(source("Hidden")->isPlaying());

    // This source has loop set but not playOnStart, so turning it off and on must not start it.
    source("Quiet")->setEnabled(false);
    source("Quiet")->setEnabled(true);
    EXPECT_FALSE(source("Quiet")->isPlaying()) << "enabling plays only play-on-start sources";

    // Enabling starts a play-on-start source within the call, before another frame runs.
    // Activating a hidden object below does the same.
    source("Off")->setEnabled(true);
    EXPECT_TRUE(source("Off")->isPlaying());

    auto* hidden = runtime->activeScene()->findPath("/Hidden", nullptr);
    hidden->setActive(true);
    EXPECT_TRUE(source("Hidden")->isPlaying());
    hidden->setActive(false);
    EXPECT_FALSE(source("Hidden")->isPlaying());
    source("Hidden")->play();
    EXPECT_FALSE(source("Hidden")->isPlaying()) << "a source on a hidden object stays silent";

    cr::AudioSource& engine = *source("Engine");
    engine.setEnabled(false);
    EXPECT_FALSE(engine.isPlaying());
    // Frames alone must not revive a disabled play-on-start source; only enabling it again does.
    runFrames(*runtime, 3);
    EXPECT_FALSE(engine.isPlaying());
    engine.setEnabled(true);
    EXPECT_TRUE(engine.isPlaying());
}

TEST_F(AudioTest, EnablingAnEnabledSourceDoesNotRestartItButATurnOffAndOnDoes) {
    ASSERT_TRUE(loadSpeaker(R"("playOnStart": true)"));
    cr::AudioSource& s = *source();
    int frames = 0;
    // Should setEnabled(true) restart an enabled source, the sound would not end, and the limit of
    // 100 keeps the test from hanging.
    while (s.isPlaying() && frames < 100) {
        s.setEnabled(true);  // what the turbo does every physics step while it fires
        runtime->frame(1.0 / 60);
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 1);

    s.setEnabled(false);
    s.setEnabled(true);
    // 20 frames in, so that the off and on below must give a full 30 again and not the 10 that
    // were left.
    runFrames(*runtime, 20);
    s.setEnabled(false);
    s.setEnabled(true);
    EXPECT_NEAR(framesUntilStopped(s), 30, 1);
}

TEST_F(AudioTest, BrokenOrEmptyWavFilesPlayAsSilenceAndAreReportedOnce) {
    // The length is passed because the text holds zero bytes, at which a plain C string would end.
    // Read as a chunk, the tail has the letters "junk" as its size too, which is far more than the
    // file holds.
    rawClip("garbage.wav", std::string("RIFF\x10\x00\x00\x00WAVEjunkjunkjunk", 24));
    rawClip("empty.wav", "");
    std::string truncated = wavBytes(0.5, {});
    // The format chunk's 16 bytes start at byte 20, so the file ends after 10 of them.
    truncated.resize(30);  // cut inside the format chunk
    rawClip("truncated.wav", truncated);
    ASSERT_TRUE(load(R"([
      {"name": "A", "components": [{"type": "AudioSource", "clip": "garbage.wav", "loop": true}]},
      {"name": "B", "components": [{"type": "AudioSource", "clip": "garbage.wav"}]},
      {"name": "C", "components": [{"type": "AudioSource", "clip": "empty.wav", "playOnStart": true}]},
      {"name": "D", "components": [{"type": "AudioSource", "clip": "truncated.wav"}]},
      {"name": "Good", "components": [{"type": "AudioSource", "clip": "half.wav"}]}
    ])"));
    // "C" is left out because playOnStart already starts it. "A" and "B" share one broken clip,
    // and "A" is played once more below, yet that clip may be logged only once.
    for (const char* name : {"A", "B", "D"}) source(name)->play();
    source("Good")->play();
    runFrames(*runtime, 3);
    for (const char* name : {"A", "B", "C", "D"}) EXPECT_FALSE(source(name)->isPlaying()) << name;
    EXPECT_TRUE(source("Good")->isPlaying()) << "one broken clip must not silence the others";
    source("A")->play();
    EXPECT_EQ(logLinesContaining("audio: cannot load sounds/garbage.wav"), 1);
    EXPECT_EQ(logLinesContaining("audio: cannot load sounds/empty.wav"), 1);
    EXPECT_EQ(logLinesContaining("audio: cannot load sounds/truncated.wav"), 1);
}

TEST_F(AudioTest, AHeadlessRunSaysOnceThatItHasNoSoundDevice) {
    EXPECT_FALSE(cr::audioEngine(*runtime).hasDevice());
    EXPECT_EQ(logLinesContaining("audio: headless run"), 1);
}

// --- reading clips: the header without a device, 16-bit samples with one ---

TEST_F(AudioTest, TheHeaderGivesTheLengthAndDecodingGivesSixteenBitSamplesOfThatLength) {
    struct Case {
        const char* name;
        WavFormat format;
        double seconds;
    };
    const Case cases[] = {{"m8.wav", {11025, 1, 8}, 0.3}, {"s16.wav", {22050, 2, 16}, 0.25}, {"s8.wav", {8000, 2, 8}, 0.5}};
    for (const Case& c : cases) {
        clip(c.name, c.seconds, c.format);
        const auto file = dir.path() / "assets" / "sounds" / c.name;
        std::string error;
        // Reading the header gives rate, channels and length but no samples. decodeWavClip() then
        // fills in the same clip object.
        auto header = cr::readWavClip(file, error);
        ASSERT_TRUE(header) << c.name << ": " << error;
        EXPECT_FALSE(header->ready()) << "nothing is decoded for the header";
        EXPECT_TRUE(header->samples.empty());
        EXPECT_EQ(header->frames(), static_cast<size_t>(std::lround(c.seconds * c.format.rate))) << c.name;
        EXPECT_EQ(header->channels, c.format.channels);
        ASSERT_TRUE(cr::decodeWavClip(file, *header, error)) << error;
        ASSERT_TRUE(header->ready());
        EXPECT_EQ(header->decodedFrames(), header->frames()) << c.name;
        // The tone peaks at half scale whatever the file's sample size.
        const auto [lo, hi] = std::minmax_element(header->samples.begin(), header->samples.end());
        // Half of 32768 is 16384. The slack of 400 covers one step of an 8-bit sample, which is
        // 256 at this scale, and tones whose samples fall just beside the peak.
        EXPECT_NEAR(*hi, 16384, 400) << c.name;
        EXPECT_NEAR(*lo, -16384, 400) << c.name;
    }
}

TEST_F(AudioTest, ChunksBeforeTheDataAndBeyondTheFirstBytesAreWalkedOver) {
    std::string bytes = wavBytes(0.5, {});
    // A LIST chunk of 100 KiB between the format and the data: the header is then more than one small read.
    const std::string list = "LIST" + std::string("\x00\x90\x01\x00", 4) + std::string(0x19000, 'x');
    bytes.insert(36, list);
    // The insertion made the file longer, so the RIFF size in bytes 4 to 7 is written again as the
    // file length less the first 8 bytes. Otherwise the new chunk would reach past the end the
    // header declares.
    const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xff);
    rawClip("listed.wav", bytes);
    std::string error;
    auto clip = cr::loadWavClip(dir.path() / "assets" / "sounds" / "listed.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 4000u);
    EXPECT_EQ(clip->decodedFrames(), 4000u);
}

// A dummy sound device (SDL's "dummy" driver): small clips are decoded at once, a long one in the
// background, and none of it changes how long a source plays.
TEST_F(AudioTest, WithADeviceALongClipIsDecodedInTheBackgroundAndKeepsItsLength) {
    // Set before the device is opened, because SDL picks its driver when audio starts. The
    // variable stays set for the rest of the process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = cr::AudioDevice::open(error);
    if (!device) GTEST_SKIP() << "no dummy sound device: " << error;
    // Replaces the runtime's engine with one that owns the device, which is moved in. The clips
    // are then requested from this engine, as one without a device has no need of samples.
    cr::AudioEngine& engine = cr::installAudioEngine(*runtime, std::move(device));
    clip("long.wav", 20.0, {22050, 2, 16});  // 1.7 MB
    const auto shortClip = engine.clip("sounds/half.wav");
    EXPECT_TRUE(shortClip->ready());
    const auto longClip = engine.clip("sounds/long.wav");
    EXPECT_NEAR(longClip->length(), 20.0, 1e-3) << "the length is known before the samples";
    // Waits for the background decoding with a bound: 500 rounds of at least 2 ms give it a second
    // or more, after which the assertion below fails instead of the test hanging.
    for (int i = 0; i < 500 && !longClip->ready(); ++i) {
        engine.advance(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(longClip->ready());
    EXPECT_EQ(longClip->decodedFrames(), longClip->frames());
    EXPECT_EQ(logLinesContaining("cannot decode"), 0);
}

// With a device, the voices are the list the last frame handed over, not the old list the device gives back
// in exchange, and they stay so until the next frame.
TEST_F(AudioTest, WithADeviceTheVoicesAreTheLastFramesHandOver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = cr::AudioDevice::open(error);
    if (!device) GTEST_SKIP() << "no dummy sound device: " << error;
    cr::AudioEngine& engine = cr::installAudioEngine(*runtime, std::move(device));
    ASSERT_TRUE(loadSpeaker(R"("loop": true, "volume": 0.25)"));
    source()->play();
    // Several frames in a row, because the lists change hands each frame and reading the wrong one
    // may not show on the first.
    for (int frame = 1; frame <= 3; ++frame) {
        runtime->frame(1.0 / 60);
        ASSERT_EQ(engine.voices().size(), 1u) << "frame " << frame;
        EXPECT_EQ(engine.voices()[0].gain, 0.25f);
    }
    // Unlike the run without a device, where a change shows at once, the new volume reaches the
    // voices only with the next frame. The same goes for stop() below.
    source()->setVolume(1.0f);
    EXPECT_EQ(engine.voices()[0].gain, 0.25f) << "what was handed over, until the next frame";
    runtime->frame(1.0 / 60);
    EXPECT_EQ(engine.voices()[0].gain, 1.0f);
    source()->stop();
    runtime->frame(1.0 / 60);
    EXPECT_TRUE(engine.voices().empty());
}

// --- the software mixer behind a sound device ---

std::shared_ptr<cr::AudioClip> steadyClip(size_t frames, float value, int rate = 8000) {
    // A constant signal makes the output easy to predict: resampling between equal samples changes
    // nothing, so gain, clipping and fades can be read straight from the output values.
    return cr::AudioClip::fromSamples(rate, 1, std::vector<int16_t>(frames, cr::AudioClip::sampleOf(value)));
}

// Renders blocks of `block` frames until the voice falls silent; returns the frames rendered, or -1.
int framesUntilSilent(cr::SoftwareMixer& mixer, int block, int limit) {
    // The output is interleaved stereo, two floats per frame, even for mono clips.
    std::vector<float> out(2 * static_cast<size_t>(block));
    for (int rendered = 0; rendered < limit; rendered += block) {
        // Silence is noticed only between blocks, so the result is a multiple of `block` and can
        // be up to one block late. The callers allow that much slack.
        if (mixer.soundingVoices() == 0) return rendered;
        mixer.render(out.data(), block);
    }
    return mixer.soundingVoices() == 0 ? limit : -1;
}

TEST(SoftwareMixer, ABoostedGroupSaturatesInsteadOfWrapping) {
    const auto loud = steadyClip(1000, 0.9f);
    const auto low = steadyClip(1000, -0.9f);
    cr::SoftwareMixer mixer(8000);
    const float boost = cr::AudioMixer::decibelsToGain(4);
    // A voice is given as source, serial, clip, gain, pitch and loop. The clip is a raw pointer,
    // so the test holds on to the shared pointer while the mixer renders. 0.9 times 1.585 is about
    // 1.43, which must be held at 1.
    mixer.update({{1, 1, loud.get(), boost, 1, false}});
    std::vector<float> out(2 * 100);
    mixer.render(out.data(), 100);
    for (float v : out) EXPECT_EQ(v, 1.0f);

    // Voice 1 is missing from the new list, which stops it. The two new voices add up to about
    // -2.85 and must be held at -1.
    mixer.update({{2, 1, low.get(), boost, 1, false}, {3, 1, low.get(), boost, 1, false}});
    mixer.render(out.data(), 100);  // voice 1 fades out over this block; the two new ones start at full gain
    mixer.render(out.data(), 100);
    for (float v : out) EXPECT_EQ(v, -1.0f);
}

TEST(SoftwareMixer, PitchResamplesAndLoopOffFinishesThePass) {
    const auto clip = steadyClip(1000, 0.25f);  // 1000 frames at the output rate
    struct Case {
        float pitch;
        int frames;
    };
    // 1000 frames at the output rate divided by the pitch, with one block of 10 as slack.
    for (const Case c : {Case{1, 1000}, Case{2, 500}, Case{0.5f, 2000}}) {
        cr::SoftwareMixer mixer(8000);
        mixer.update({{1, 1, clip.get(), 1, c.pitch, false}});
        EXPECT_NEAR(framesUntilSilent(mixer, 10, 5000), c.frames, 10) << "pitch " << c.pitch;
    }

    cr::SoftwareMixer looping(8000);
    looping.update({{1, 1, clip.get(), 1, 1, true}});
    std::vector<float> out(2 * 1500);
    looping.render(out.data(), 1500);  // half-way through the second pass
    ASSERT_EQ(looping.soundingVoices(), 1u);
    // The same source and serial mean the voice carries on from where it is, with 500 frames of
    // its second pass left, and does not start over.
    looping.update({{1, 1, clip.get(), 1, 1, false}});
    EXPECT_NEAR(framesUntilSilent(looping, 10, 5000), 500, 10);
}

TEST(SoftwareMixer, AClipAtAnotherRateKeepsItsLengthInSeconds) {
    // 2205 frames at 22050 Hz are 0.1 s, which is 4800 frames at the mixer's 48000 Hz. Stepping
    // one clip frame per output frame would end after 2205.
    const auto clip = steadyClip(2205, 0.25f, 22050);  // 0.1 s
    cr::SoftwareMixer mixer(48000);
    mixer.update({{1, 1, clip.get(), 1, 1, false}});
    EXPECT_NEAR(framesUntilSilent(mixer, 48, 48000), 4800, 48);
}

TEST(SoftwareMixer, AStoppedVoiceFadesOutWithinOneBlockAndARestartBeginsAgain) {
    const auto clip = steadyClip(100000, 0.5f);
    cr::SoftwareMixer mixer(8000);
    mixer.update({{7, 1, clip.get(), 1, 1, true}});
    std::vector<float> out(2 * 64);
    mixer.render(out.data(), 64);
    // An empty list stops the voice, but the next block still ramps it down from its full 0.5,
    // since cutting it off at once would click.
    mixer.update({});
    mixer.render(out.data(), 64);
    EXPECT_GT(out[0], 0.4f);
    EXPECT_LT(std::fabs(out[2 * 63]), 0.02f) << "the fade reaches silence by the end of the block";
    mixer.render(out.data(), 64);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }));

    // A one-shot that ended plays again only when its serial changes (a new play()).
    const auto shortClip = steadyClip(32, 0.5f);
    // The clip is 32 frames long and the block 64, so the voice ends half-way through this render.
    mixer.update({{8, 1, shortClip.get(), 1, 1, false}});
    mixer.render(out.data(), 64);
    // The ended voice is still listed with the same serial, as it can be for a frame or so, and
    // must not start over.
    mixer.update({{8, 1, shortClip.get(), 1, 1, false}});
    mixer.render(out.data(), 64);
    EXPECT_EQ(out[0], 0.0f);
    mixer.update({{8, 2, shortClip.get(), 1, 1, false}});
    mixer.render(out.data(), 64);
    // The restart begins at the clip's full value with no fade-in. Frame 40, checked next, lies
    // past the 32 frames of the clip and is silent again.
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[2 * 40], 0.0f);
}

}  // namespace
}  // namespace crtest
