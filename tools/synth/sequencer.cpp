/*
 * Turns short text patterns into note events and mixes them into a seamless stereo loop. The
 * parsers place notes on a grid of steps and throw invalid_argument on text they can't read.
 * renderSong then renders each note to samples and adds them to left, right and echo-send buffers
 * exactly one loop long, wrapping whatever runs past the end back to the start. The echo is
 * computed round the same circle before the channels are interleaved, centred and set to the
 * requested peak.
 */
#include "tools/synth/sequencer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

#include "tools/synth/filters.h"
#include "tools/synth/levels.h"

namespace cr::synth {

namespace {

// The other three fields are semitones above the root, and the defaults spell a major triad.
struct Chord {
    int root = 0;  // pitch class, C = 0
    int third = 4;
    int fifth = 7;
    // Without a "7" in the name this is the octave, so the degree '7' still gives a note that fits
    // the chord.
    int seventh = 12;
};

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The letter plus its accidental in semitones above C, not wrapped: "Cb" is -1, "B#" is 12.
int letterSemitone(std::string_view name, std::size_t& used) {
    static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note " + quoted(name));
    int semitone = kLetters[name[0] - 'A'];
    used = 1;
    if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) {
        semitone += name[1] == '#' ? 1 : -1;
        used = 2;
    }
    return semitone;
}

Chord parseChord(std::string_view name) {
    Chord chord;
    std::size_t used = 0;
    // Wraps into 0..11, so "Cb" (-1) becomes 11 and "B#" (12) becomes 0.
    chord.root = (letterSemitone(name, used) + 12) % 12;
    std::string_view rest = name.substr(used);
    if (!rest.empty() && rest[0] == 'm') {
        chord.third = 3;
        rest.remove_prefix(1);
    }
    // An 'm' has been removed by now, so "Am7" gets both the minor third and the seventh. Anything
    // else left over is an error.
    if (rest == "7") {
        chord.seventh = 10;
    } else if (!rest.empty()) {
        throw std::invalid_argument("bad chord " + quoted(name));
    }
    return chord;
}

// Whitespace and bar lines both separate tokens.
bool separator(char c) { return c == '|' || std::isspace(static_cast<unsigned char>(c)); }

// The results are views into line, so its text must outlive them.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) ++i;
        std::size_t end = i;
        while (end < line.size() && !separator(line[end])) ++end;
        if (end > i) out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

std::string stepChars(std::string_view line) {
    std::string out;
    for (char c : line)
        if (c != ' ' && c != '|') out.push_back(c);
    // Callers take a step modulo the pattern's length, so it must not be empty.
    if (out.empty()) throw std::invalid_argument("empty pattern line");
    return out;
}

int chordTone(const Chord& chord, char degree, int octave) {
    // The octave + 1 follows MIDI numbering, where C4 is 60. The root of "Am" in octave 2 is 9 +
    // 12 * 3 = 45, A2.
    const int root = chord.root + 12 * (octave + 1);
    switch (degree) {
        case 'R': return root;
        case '3': return root + chord.third;
        case '5': return root + chord.fifth;
        case '7': return root + chord.seventh;
        case 'O': return root + 12;
        case 'T': return root + 12 + chord.third;
        default: throw std::invalid_argument(std::string("bad chord degree '") + degree + "'");
    }
}

std::vector<Chord> parseChords(const std::vector<std::string>& names) {
    if (names.empty()) throw std::invalid_argument("no chords");
    std::vector<Chord> chords;
    for (const std::string& name : names) chords.push_back(parseChord(name));
    return chords;
}

}  // namespace

int parseNoteName(std::string_view name) {
    std::size_t used = 0;
    const int semitone = letterSemitone(name, used);
    const std::string_view octave = name.substr(used);
    if (octave.size() != 1 || octave[0] < '0' || octave[0] > '9') throw std::invalid_argument("bad note " + quoted(name));
    // The semitone is left unwrapped so that accidentals cross the octave correctly: "Cb4" is -1 +
    // 60 = 59, the same key as B3.
    return semitone + 12 * (octave[0] - '0' + 1);
}

std::vector<NoteEvent> parseMelody(std::string_view line, int stepsPerToken, float velocity) {
    std::vector<NoteEvent> notes;
    bool holding = false;
    int step = 0;
    for (std::string_view token : tokens(line)) {
        if (token == "-") {
            // holding is true only after a note has been pushed, so back() is valid. A dash after
            // a rest just passes time. With two steps per token, "C6 -" lasts four steps.
            if (holding) notes.back().lengthSteps += stepsPerToken;
        } else if (token == ".") {
            holding = false;
        } else {
            notes.push_back({step, stepsPerToken, parseNoteName(token), velocity});
            holding = true;
        }
        step += stepsPerToken;
    }
    return notes;
}

std::vector<NoteEvent> parseHits(std::string_view line, int totalSteps) {
    const std::string steps = stepChars(line);
    std::vector<NoteEvent> hits;
    for (int step = 0; step < totalSteps; ++step) {
        const char c = steps[static_cast<std::size_t>(step) % steps.size()];
        switch (c) {
            // Drum steps carry no pitch, so the note number is 0 and only the velocity varies.
            case 'X': hits.push_back({step, 1, 0, 1.0f}); break;
            case 'x': hits.push_back({step, 1, 0, 0.75f}); break;
            case 'g': hits.push_back({step, 1, 0, 0.4f}); break;
            case '.': break;
            default: throw std::invalid_argument(std::string("bad drum step '") + c + "'");
        }
    }
    return hits;
}

std::vector<NoteEvent> followChords(const std::vector<std::string>& chordNames, int stepsPerChord, std::string_view rhythm,
                                    int octave, int totalSteps, float velocity) {
    const std::vector<Chord> chords = parseChords(chordNames);
    const std::string steps = stepChars(rhythm);
    std::vector<NoteEvent> notes;
    bool holding = false;
    for (int step = 0; step < totalSteps; ++step) {
        const char c = steps[static_cast<std::size_t>(step) % steps.size()];
        if (c == '-') {
            if (holding) ++notes.back().lengthSteps;
        } else if (c == '.') {
            holding = false;
        } else {
            // The rhythm and the chords repeat independently. With "R35O" and 16 steps per chord,
            // step 17 reads '3' from the second chord. A held note keeps the pitch it began with,
            // even across a chord change.
            const Chord& chord = chords[static_cast<std::size_t>(step / stepsPerChord) % chords.size()];
            notes.push_back({step, 1, chordTone(chord, c, octave), velocity});
            holding = true;
        }
    }
    return notes;
}

std::vector<NoteEvent> holdChords(const std::vector<std::string>& chordNames, int stepsPerChord, int octave, int totalSteps,
                                  float velocity) {
    const std::vector<Chord> chords = parseChords(chordNames);
    std::vector<NoteEvent> notes;
    // stepsPerChord must be positive, as the loop advances by it.
    for (int step = 0; step < totalSteps; step += stepsPerChord) {
        const Chord& chord = chords[static_cast<std::size_t>(step / stepsPerChord) % chords.size()];
        for (char degree : {'R', '3', '5'}) notes.push_back({step, stepsPerChord, chordTone(chord, degree, octave), velocity});
    }
    return notes;
}

Clip renderSong(const Song& song, float peakDb) {
    const std::size_t loop = static_cast<std::size_t>(song.steps) * static_cast<std::size_t>(song.stepFrames);
    if (loop == 0) throw std::invalid_argument("empty song");
    const double stepSeconds = static_cast<double>(song.stepFrames) / kSampleRate;
    std::vector<float> left(loop), right(loop), send(loop);

    for (std::size_t t = 0; t < song.tracks.size(); ++t) {
        const Track& track = song.tracks[t];
        // Pan -1 gives angle 0, all left; 0 gives equal gains of about 0.707; 1 gives all right.
        const double angle = (track.pan + 1.0) * std::numbers::pi / 4.0;  // equal-power pan
        const auto toLeft = static_cast<float>(std::cos(angle)) * track.gain;
        const auto toRight = static_cast<float>(std::sin(angle)) * track.gain;
        for (std::size_t k = 0; k < track.notes.size(); ++k) {
            const NoteEvent& e = track.notes[k];
            // Only the start is checked, since a note's tail may wrap round the loop.
            if (e.step < 0 || e.step >= song.steps) throw std::invalid_argument("a note lies outside the song");
            // Stops 12 ms short of the next step to separate repeated notes, with a floor of 10
            // ms. One step of 0.1 s gives 0.088 s.
            const VoiceNote note{midiToHz(e.midi), e.velocity, std::max(0.01, e.lengthSteps * stepSeconds - 0.012)};
            // Depends only on the track and note positions, so each run gives the same sound while
            // neighbouring notes get different seeds.
            const std::uint64_t seed = (t + 1) * 1000003ULL + k;
            const std::vector<float> samples = renderVoice(track.voice, note, seed, kSampleRate);
            const std::size_t start = (static_cast<std::size_t>(e.step) * static_cast<std::size_t>(song.stepFrames)) % loop;
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const std::size_t at = (start + i) % loop;
                left[at] += samples[i] * toLeft;
                right[at] += samples[i] * toRight;
                // The send is mono and ignores pan, because the echo makes its own stereo
                // movement.
                send[at] += samples[i] * track.gain * track.echo;
            }
        }
    }

    // Ping-pong echo, darkened a little, computed round the loop so its repeats wrap too. Each pass round the
    // loop takes in the repeats that came round from the end; passes go on until what is left is inaudible.
    OnePoleLowPass darken;
    darken.setCutoff(3500.0, kSampleRate);
    // Filtering the send rather than the feedback path makes all repeats equally dark.
    processLooped(send, [&](float x, std::size_t) { return darken.process(x); });
    // Kept between 1 and loop - 1 for ordinary songs, so the echo reads an earlier frame, not the
    // one being written.
    const std::size_t delay = std::max<std::size_t>(1, static_cast<std::size_t>(song.echoSteps * song.stepFrames) % loop);
    const double feedback = std::clamp(static_cast<double>(song.echoFeedback), 0.0, 0.9);
    const double repeatsPerPass = static_cast<double>(loop) / static_cast<double>(delay);
    // Finds how many repeats bring the feedback down to a millionth, then converts that to passes.
    // With feedback 0.3 and 64 repeats per pass, about 11.5 repeats are needed, which rounds up to
    // one pass plus the extra one. The cap of 64 bounds the work at high feedback.
    const int passes = feedback <= 0.0 ? 1 : std::clamp(1 + static_cast<int>(std::ceil(std::log(1e-6) / (std::log(feedback) * repeatsPerPass))), 2, 64);
    const auto fb = static_cast<float>(feedback);
    std::vector<float> echoL(loop), echoR(loop);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t n = 0; n < loop; ++n) {
            // Frames before delay read the end of the buffers, which the previous pass filled;
            // later frames read values from this pass. Adding loop first keeps the unsigned
            // subtraction from wrapping.
            const std::size_t from = (n + loop - delay) % loop;
            // The send enters on the left only. Repeats then alternate sides: left at full level,
            // right at fb, left at fb squared.
            echoL[n] = send[from] + fb * echoR[from];
            echoR[n] = fb * echoL[from];
        }
    }

    Clip clip{kSampleRate, 2, std::vector<float>(loop * 2)};
    for (std::size_t n = 0; n < loop; ++n) {
        clip.samples[2 * n] = left[n] + echoL[n];
        clip.samples[2 * n + 1] = right[n] + echoR[n];
    }
    // Must come before normalisePeak, because removing the mean shifts the peaks.
    removeMean(clip.samples, 2);
    normalisePeak(clip.samples, peakDb);
    return clip;
}

}  // namespace cr::synth
