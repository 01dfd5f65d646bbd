#pragma once
// A tiny pattern sequencer: text lines become note events, tracks of events become a stereo loop.
#include <string>
#include <string_view>
#include <vector>

#include "tools/synth/clip.h"
#include "tools/synth/instruments.h"

namespace cr::synth {

struct NoteEvent {
    int step = 0;
    int lengthSteps = 1;
    int midi = 60;
    float velocity = 1.0f;
};

// "C5", "F#4", "Bb3" as a MIDI number (C4 = 60). Throws std::invalid_argument for anything else.
int parseNoteName(std::string_view name);

// A melody line: one whitespace-separated token per `stepsPerToken` steps. A note name starts a note, "-" holds
// the note before it, "." rests; bar lines "|" (for the reader) separate tokens and take no time.
std::vector<NoteEvent> parseMelody(std::string_view line, int stepsPerToken, float velocity = 1.0f);

// A drum line, one character per step, repeated to fill `totalSteps`: 'X' accent, 'x' hit, 'g' ghost note,
// '.' rest; spaces and '|' are skipped.
std::vector<NoteEvent> parseHits(std::string_view line, int totalSteps);

// A part that follows a chord per `stepsPerChord` steps ("C", "Am", "E7", "F#m", "Bb"...). `rhythm` has one
// character per step, repeated: 'R' root, '3' third, '5' fifth, '7' seventh (the octave when the chord has
// none), 'O' the root an octave up, 'T' the third an octave up, '-' holds, '.' rests. The root sits in `octave`.
std::vector<NoteEvent> followChords(const std::vector<std::string>& chords, int stepsPerChord, std::string_view rhythm,
                                    int octave, int totalSteps, float velocity = 1.0f);

// Every chord tone held for the chord's whole span: a pad part.
std::vector<NoteEvent> holdChords(const std::vector<std::string>& chords, int stepsPerChord, int octave, int totalSteps,
                                  float velocity = 1.0f);

struct Track {
    Voice voice = Voice::Lead;
    std::vector<NoteEvent> notes;
    float gain = 1.0f;
    float pan = 0.0f;   // -1 left .. 1 right
    float echo = 0.0f;  // send into the ping-pong echo
};

struct Song {
    int stepFrames = 5000;  // frames per sixteenth note: a whole number, so the loop length is exact
    int steps = 256;
    std::vector<Track> tracks;
    int echoSteps = 3;
    float echoFeedback = 0.35f;
};

// Renders exactly steps * stepFrames stereo frames. Whatever rings past the end (note tails, echoes) wraps round
// onto the start, as it does when the loop plays again, so the loop joins seamlessly.
Clip renderSong(const Song& song, float peakDb);

}  // namespace cr::synth
