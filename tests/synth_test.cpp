// The build-time synthesiser: the WAV files it writes, the sequencer's loop wrapping, and the clips themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/synth/catalogue.h"
#include "tools/synth/levels.h"
#include "tools/synth/sequencer.h"
#include "tools/synth/wav_writer.h"

namespace {

using namespace cr::synth;

// Header fields are kept as stored in the file, so tests can check them against each other.
// Samples stay interleaved, and a default-built value, all zeros and no samples, stands for a file
// that could not be read.
struct ParsedWav {
    std::uint32_t riffSize = 0;
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataSize = 0;
    std::vector<std::int16_t> samples;
};

// Reads a WAV back the way a player does: walks the chunks and refuses any size that disagrees with the bytes.
std::optional<ParsedWav> parseWav(const std::vector<std::uint8_t>& b, std::string& why) {
    // Little-endian, low byte first: bytes 0x44 0xAC give 0xAC44, which is 44100. None of these
    // readers checks bounds, so each use below must have compared the offset with the file's size
    // first.
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16); };
    auto tag = [&](std::size_t at) { return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4)); };
    // The length test has to come first: it stops the evaluation before tag(8) would read bytes 8
    // to 11 of a shorter buffer.
    if (b.size() < 12 || tag(0) != "RIFF" || tag(8) != "WAVE") {
        why = "no RIFF/WAVE header";
        return std::nullopt;
    }
    ParsedWav w;
    w.riffSize = u32(4);
    // The RIFF size leaves out its own tag and size field, 8 bytes together. A 44-byte file with
    // no samples must therefore say 36.
    if (w.riffSize != b.size() - 8) {
        why = "RIFF size " + std::to_string(w.riffSize) + " but " + std::to_string(b.size() - 8) + " bytes follow";
        return std::nullopt;
    }
    bool haveFormat = false, haveData = false;
    // Runs only while a whole 8-byte chunk header is left, so the tag and size can be read.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = tag(at);
        const std::uint32_t size = u32(at + 4);
        const std::size_t body = at + 8;
        // Checked before anything in the body is read; the reads in both branches below rely on
        // it.
        if (body + size > b.size()) {
            why = "chunk '" + id + "' runs past the end of the file";
            return std::nullopt;
        }
        // Only the 16 bytes common to every fmt chunk are read and a longer chunk's extra bytes
        // are skipped. A shorter one is passed over and ends up reported as a missing fmt.
        if (id == "fmt " && size >= 16) {
            w.format = u16(body);
            w.channels = u16(body + 2);
            w.sampleRate = u32(body + 4);
            w.byteRate = u32(body + 8);
            w.blockAlign = u16(body + 12);
            w.bitsPerSample = u16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            w.dataSize = size;
            // The bound i + 1 < size drops an odd last byte and gives no samples for an empty
            // chunk. The cast restores the sign: 0x8001 becomes -32767.
            for (std::size_t i = 0; i + 1 < size; i += 2) w.samples.push_back(static_cast<std::int16_t>(u16(body + i)));
            haveData = true;
        }
        // RIFF chunks start on even offsets, and the padding byte is not counted in the size: a
        // body of 5 bytes moves on by 6.
        at = body + size + (size & 1);
    }
    // Flags rather than values decide this, so an empty data chunk still counts as present and a
    // clip of no frames parses.
    if (!haveFormat || !haveData) {
        why = "no fmt or no data chunk";
        return std::nullopt;
    }
    return w;
}

// Reports a parse failure without ending the test, since ASSERT macros cannot be used in a
// function that returns a value. The caller then goes on with an empty ParsedWav.
ParsedWav encodeAndParse(const Clip& clip) {
    std::string why;
    const std::optional<ParsedWav> parsed = parseWav(encodeWav(clip), why);
    if (!parsed) ADD_FAILURE() << why;
    return parsed.value_or(ParsedWav{});
}

// Picks one channel out of the interleaved samples: in a stereo clip, frame 3 of channel 1 is
// sample 3 * 2 + 1 = 7. c must be below clip.channels.
std::vector<float> channel(const Clip& clip, int c) {
    std::vector<float> out(clip.frames());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = clip.samples[i * clip.channels + c];
    return out;
}

// The end of the range is cut to the signal's length, but from is not, so it must not lie beyond
// x.size().
float rmsOver(const std::vector<float>& x, std::size_t from, std::size_t count) {
    return rmsOf(std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(from),
                                    x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), from + count))));
}

// How much larger the step from the last sample to the first is than the largest step nearby: a seamless loop
// gives about 1 or less, a click stands out above its surroundings.
double seamJumpRatio(const std::vector<float>& x) {
    const auto n = static_cast<std::ptrdiff_t>(x.size());
    // Wraps an index from either side. In C++ -1 % n is -1, so n is added before the second
    // remainder: at(-1) is the last sample and at(n) the first. x must not be empty.
    auto at = [&](std::ptrdiff_t i) { return x[static_cast<std::size_t>(((i % n) + n) % n)]; };
    const double seam = std::abs(at(0) - at(-1));
    // The small floor keeps the division defined when the surroundings are perfectly flat.
    double nearby = 1e-6;
    // Looks at 64 steps on each side of the join. The step at i = -1 is the seam itself and is
    // left out, or the ratio could never exceed 1. A signal of 64 samples or fewer would wrap
    // round and count the seam after all.
    for (std::ptrdiff_t i = -64; i < 64; ++i)
        if (i != -1) nearby = std::max(nearby, static_cast<double>(std::abs(at(i + 1) - at(i))));
    return seam / nearby;
}

// ---- WAV writer -------------------------------------------------------------------------------------------

TEST(WavWriter, HeaderDescribesTheDataExactly) {
    struct Case {
        int channels;
        int sampleRate;
        std::size_t frames;
    };
    // Covers mono and stereo, both sample rates, a single frame and an empty clip, whose header
    // must still be valid.
    for (const Case& c : {Case{1, 44100, 1000}, Case{2, 22050, 777}, Case{2, 44100, 1}, Case{1, 44100, 0}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " ch, " + std::to_string(c.sampleRate) + " Hz, " + std::to_string(c.frames) + " frames");
        Clip clip{c.sampleRate, c.channels, std::vector<float>(c.frames * c.channels)};
        // An amplitude of 0.9 stays inside full scale, so the sample comparison below involves no
        // clamping.
        for (std::size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = 0.9f * std::sin(0.37f * static_cast<float>(i));

        const std::vector<std::uint8_t> bytes = encodeWav(clip);
        std::string why;
        const std::optional<ParsedWav> w = parseWav(bytes, why);
        ASSERT_TRUE(w) << why;
        EXPECT_EQ(w->format, 1);
        EXPECT_EQ(w->channels, c.channels);
        EXPECT_EQ(w->sampleRate, static_cast<std::uint32_t>(c.sampleRate));
        EXPECT_EQ(w->bitsPerSample, 16);
        EXPECT_EQ(w->blockAlign, c.channels * 2);
        EXPECT_EQ(w->byteRate, static_cast<std::uint32_t>(c.sampleRate * c.channels * 2));
        EXPECT_EQ(w->dataSize, c.frames * c.channels * 2);
        // 44 is the 12-byte RIFF header, the fmt chunk's 8 + 16 bytes and the data chunk's 8-byte
        // header. For 777 stereo frames the data takes 777 * 2 * 2 = 3108 bytes, so the file has
        // 3152.
        EXPECT_EQ(bytes.size(), 44 + w->dataSize);
        ASSERT_EQ(w->samples.size(), clip.samples.size());
        for (std::size_t i = 0; i < clip.samples.size(); ++i)
            ASSERT_EQ(w->samples[i], std::lround(clip.samples[i] * 32767.0f)) << "sample " << i;
    }
}

TEST(WavWriter, OutOfRangeSamplesClampInsteadOfWrapping) {
    const std::vector<float> in{1.5f, -2.0f, 1.0f, -1.0f, 0.5f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 1e9f};
    // Clamping is symmetric, so -2.0 gives -32767 and not -32768. Half scale is 16383.5, rounded
    // away from zero to 16384 on both sides, and NaN becomes silence.
    const std::vector<std::int16_t> expected{32767, -32767, 32767, -32767, 16384, -16384, 0, 32767};
    EXPECT_EQ(encodeAndParse(Clip{44100, 1, in}).samples, expected);
}

TEST(WavWriter, WritesTheEncodedBytesAndReportsAnUnwritablePath) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("synth_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const Clip clip{22050, 2, {0.1f, -0.2f, 0.3f, -0.4f}};

    std::string error;
    ASSERT_TRUE(writeWav(dir / "clip.wav", clip, error)) << error;
    std::ifstream file(dir / "clip.wav", std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::vector<std::uint8_t> onDisk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, encodeWav(clip));

    // The parent folder is never created, so the file cannot be opened; the error has to name the
    // path that failed.
    const std::filesystem::path unwritable = dir / "no_such_dir" / "clip.wav";
    EXPECT_FALSE(writeWav(unwritable, clip, error));
    EXPECT_NE(error.find(unwritable.string()), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

// ---- Sequencer ------------------------------------------------------------------------------------------

TEST(Sequencer, HoldsAndRestsSetNoteLengths) {
    const std::vector<NoteEvent> notes = parseMelody("C4 - - . | E4 F#4 - Bb3 | . - C5", 2);
    struct Expected {
        int step, length, midi;
    };
    // Each token lasts 2 steps and bar lines take none. C4 and its two holds fill steps 0 to 5,
    // the rest takes 6 and 7, and E4 starts at 8. The hold after the second rest lengthens nothing
    // but still takes its 2 steps, which puts C5 at 20.
    const std::vector<Expected> expected{{0, 6, 60}, {8, 2, 64}, {10, 4, 66}, {14, 2, 58}, {20, 2, 72}};
    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].step, expected[i].step) << "note " << i;
        EXPECT_EQ(notes[i].lengthSteps, expected[i].length) << "note " << i;
        EXPECT_EQ(notes[i].midi, expected[i].midi) << "note " << i;
    }
}

TEST(Sequencer, MalformedLinesAreRejected) {
    for (const char* line : {"H4", "C", "C10", "Cx4", "c4"}) EXPECT_THROW(parseMelody(line, 1), std::invalid_argument) << line;
    EXPECT_THROW(parseHits("x.y.", 4), std::invalid_argument);
    EXPECT_THROW(followChords({"C"}, 16, "R.Q.", 3, 16), std::invalid_argument);
    EXPECT_THROW(followChords({"Cmaj9"}, 16, "R...", 3, 16), std::invalid_argument);
}

// Four steps of 0.1 s with one short lead note on the last step: its tail and its echoes ring on past the end.
Song lastStepNote(int repeats) {
    Song song;
    song.stepFrames = 4410;
    song.steps = 4 * repeats;
    // The echo of the note on step 3 falls on step 5, past the end of a four-step loop, so it must
    // wrap to step 1.
    song.echoSteps = 2;
    song.echoFeedback = 0.5f;
    Track lead{Voice::Lead, {}, 1.0f, 0.0f, 0.5f};
    // The same note in every repeat, on steps 3, 7 and so on, so two repeats spell out what the
    // one-pattern loop should sound like when played twice.
    for (int r = 0; r < repeats; ++r) lead.notes.push_back({4 * r + 3, 1, 69, 1.0f});
    song.tracks = {lead};
    return song;
}

TEST(Sequencer, ALoopSoundsLikeItsPatternPlayedOnAndOn) {
    const Clip once = renderSong(lastStepNote(1), -3.0f);
    const Clip twice = renderSong(lastStepNote(2), -3.0f);
    ASSERT_EQ(once.frames(), 4u * 4410u);
    ASSERT_EQ(twice.frames(), 2 * once.frames());

    // What rang past the end is heard at the start: the note's tail, then its first echo on step 1.
    const std::vector<float> left = channel(once, 0);
    // The thresholds below are fractions of this peak, so they do not depend on the level the song
    // is rendered at.
    const float peak = peakOf(left);
    EXPECT_GT(rmsOver(left, 0, 400), 0.1f * peak) << "the note's tail is missing from the loop start";
    EXPECT_GT(rmsOver(left, 4410, 4410), 0.05f * peak) << "the echo is missing from step 1";

    // Playing the loop twice gives exactly the pattern written out twice: nothing is lost or doubled at the seam.
    double worst = 0.0;
    // The remainder runs over interleaved samples. The shorter clip holds whole frames, so left is
    // still compared with left after the wrap.
    for (std::size_t i = 0; i < twice.samples.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::abs(twice.samples[i] - once.samples[i % once.samples.size()])));
    EXPECT_LT(worst, 1e-4);
}

// ---- The game's clips ------------------------------------------------------------------------------------

struct Rendered {
    std::string name;
    bool loops;
    Clip clip;
};

// Renders everything afresh on each call, in catalogue order, which lets two results be compared
// index by index.
std::vector<Rendered> renderCatalogue() {
    std::vector<Rendered> out;
    for (const ClipRecipe& recipe : clipCatalogue()) out.push_back({recipe.fileName, recipe.loops, recipe.make()});
    return out;
}

class GameClips : public ::testing::Test {
protected:
    static const std::vector<Rendered>& clips() {
        // Rendered once, on first use, and shared by the tests of this fixture within one process;
        // being const, it cannot be changed by one test for the next.
        static const std::vector<Rendered> rendered = renderCatalogue();
        return rendered;
    }
};

TEST_F(GameClips, EveryClipIsAudibleCentredAndNeverClips) {
    // Without this an empty catalogue would pass, since the loop would check nothing.
    ASSERT_FALSE(clips().empty());
    for (const Rendered& r : clips()) {
        SCOPED_TRACE(r.name);
        const Clip& clip = r.clip;
        EXPECT_TRUE(clip.channels == 1 || clip.channels == 2);
        EXPECT_TRUE(clip.sampleRate == 44100 || clip.sampleRate == 22050);
        // Also guards the mean below, which divides by the number of frames.
        ASSERT_GT(clip.frames(), 0u);

        const ParsedWav wav = encodeAndParse(clip);
        int loudest = 0;
        for (std::int16_t s : wav.samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
        // The encoder clamps to 32767, so a sample at that value cannot be told from one that was
        // cut off; staying below it rules out both.
        EXPECT_LT(loudest, 32767) << "a sample reaches full scale";
        EXPECT_LE(peakOf(clip.samples), dbToGain(-0.9f));
        EXPECT_GT(rmsOf(clip.samples), dbToGain(-40.0f)) << "too quiet to hear";
        // Each channel is averaged by itself, because opposite offsets on left and right would
        // cancel out in a common mean.
        for (int c = 0; c < clip.channels; ++c) {
            const std::vector<float> x = channel(clip, c);
            double mean = 0.0;
            for (float s : x) mean += s;
            EXPECT_LT(std::abs(mean / static_cast<double>(x.size())), 0.002) << "DC offset on channel " << c;
        }
    }
}

TEST_F(GameClips, LoopsJoinWithoutAJumpOrAFade) {
    int loops = 0;
    for (const Rendered& r : clips()) {
        if (!r.loops) continue;
        ++loops;
        // Two milliseconds, about 88 frames at 44100 Hz and 44 at 22050 Hz.
        const std::size_t edge = framesFor(0.002, r.clip.sampleRate);
        for (int c = 0; c < r.clip.channels; ++c) {
            SCOPED_TRACE(r.name + " channel " + std::to_string(c));
            const std::vector<float> x = channel(r.clip, c);
            // A smooth join alone is not enough: a loop faded to silence at both ends would pass
            // this too, hence the two level checks that follow.
            EXPECT_LT(seamJumpRatio(x), 2.0);
            const float whole = rmsOf(x);
            EXPECT_GT(rmsOver(x, 0, edge), 0.1f * whole) << "the loop fades in";
            // The subtraction is unsigned, so a loop must be at least as long as the edge.
            EXPECT_GT(rmsOver(x, x.size() - edge, edge), 0.1f * whole) << "the loop fades out";
        }
    }
    // Fails if no clip is marked as a loop, when the checks above would never have run.
    EXPECT_GT(loops, 0);
}

TEST_F(GameClips, RenderingTwiceGivesTheSameBytes) {
    // Compared with the fixture's earlier rendering, so state carried over from one rendering to
    // the next would show up as a difference.
    const std::vector<Rendered> again = renderCatalogue();
    ASSERT_EQ(again.size(), clips().size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].name, clips()[i].name);
        // EXPECT_TRUE on the comparison keeps a failure to the clip's name; EXPECT_EQ would also
        // print the contents of both byte vectors.
        EXPECT_TRUE(encodeWav(again[i].clip) == encodeWav(clips()[i].clip)) << again[i].name << " differs between runs";
    }
}

}  // namespace
