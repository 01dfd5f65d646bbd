// The compositions. Tempos are picked so a sixteenth note is a whole number of frames at 44100 Hz
// (150, 140, 126 and 90 BPM), which makes every loop exactly as long as its bars.
#include "tools/synth/music.h"

#include <string>
#include <vector>

#include "tools/synth/sequencer.h"

namespace cr::synth {

namespace {

// Shared by all four songs, so moving from one track to another keeps the same peak level.
constexpr float kMusicPeakDb = -3.0f;
// Also passed as the steps per chord, so each name in a chord list lasts one bar.
constexpr int kStepsPerBar = 16;
// Eight melody tokens therefore fill a 16-step bar.
constexpr int kEighth = 2;  // steps per melody token

// Takes the notes by value, so the caller's list is untouched. The songs here pass -12, one octave
// down.
std::vector<NoteEvent> transposed(std::vector<NoteEvent> notes, int semitones) {
    for (NoteEvent& n : notes) n.midi += semitones;
    return notes;
}

// "Crater Cruise": bright C major, octave-bouncing bass, straight rock beat.
Song cruise() {
    const std::vector<std::string> chords{"C", "G", "Am", "F", "C", "G", "F", "G",
                                          "Am", "F", "C", "G", "Am", "F", "G", "G"};
    // The chord list sets the song's length: 16 chords give 256 steps. The melody is counted
    // separately, 16 bars of 8 tokens at 2 steps, also 256. A longer melody would put notes past
    // the end, which renderSong rejects with an exception.
    const int steps = static_cast<int>(chords.size()) * kStepsPerBar;
    const char* melody =
        "E5 . G5 . C6 - B5 G5 | D5 . G5 . B5 - A5 G5 | C5 . E5 . A5 - G5 E5 | F5 - E5 - D5 - C5 - |"
        "E5 . G5 . C6 - D6 E6 | D6 - B5 - G5 - A5 B5 | C6 - A5 - F5 - A5 G5 | G5 - B5 - D6 - - . |"
        "A5 - - G5 A5 - C6 - | A5 - - G5 F5 - E5 - | G5 - - F5 E5 - C5 - | D5 - E5 - F5 - G5 - |"
        "A5 - - G5 A5 - C6 - | F6 - E6 - D6 - C6 - | B5 - - A5 G5 - F5 - | D5 - G5 - B5 - D6 . |";
    Song song;
    // 44100 * 60 / (150 * 4) = 4410 frames per sixteenth, or 0.1 s, so the 256 steps last 25.6 s.
    song.stepFrames = 4410;
    song.steps = steps;
    // Three sixteenths, so repeats fall between the beats, 0.3 s apart at this tempo.
    song.echoSteps = 3;
    // The kick and snare strings are 64 steps long, so their closing fills come in every fourth
    // bar, while the 16-step strings repeat each bar. Bass and drums send nothing to the echo.
    // Moving a row changes the seeds of its notes, because renderSong derives them from the
    // track's position.
    song.tracks = {
        {Voice::Lead, parseMelody(melody, kEighth), 0.55f, 0.05f, 0.22f},
        {Voice::Bass, followChords(chords, kStepsPerBar, "R.O.R.O.R.O.5.O.", 2, steps), 0.75f, 0.0f, 0.0f},
        {Voice::Arp, followChords(chords, kStepsPerBar, "R35O", 4, steps), 0.28f, -0.4f, 0.1f},
        {Voice::Kick, parseHits("x.....x.x....... x.....x.x....... x.....x.x....... x.....x.x...x.x.", steps), 0.8f, 0.0f, 0.0f},
        {Voice::Snare, parseHits("....X.......X... ....X.......X... ....X.......X... ....X.......X.xX", steps), 0.45f, 0.1f, 0.0f},
        {Voice::HatClosed, parseHits("x.x.x.x.x.x.x.x.", steps), 0.3f, 0.3f, 0.0f},
        {Voice::HatOpen, parseHits("................ ................ ................ ..............x.", steps), 0.2f, 0.3f, 0.0f},
    };
    return song;
}

// "Alien Groove": A minor with a touch of E major, syncopated bass and busy hats.
Song groove() {
    // No pattern below uses the degree '7', so the bass and arpeggio play E7 just like E. The D6
    // in the melody's last bar supplies the seventh.
    const std::vector<std::string> chords{"Am", "Am", "F", "G", "Am", "Am", "F", "E",
                                          "Dm", "Dm", "Am", "Am", "F", "G", "E", "E7"};
    const int steps = static_cast<int>(chords.size()) * kStepsPerBar;
    const char* melody =
        "A4 . C5 . E5 . D5 C5 | E5 - - . D5 C5 B4 C5 | A4 . C5 . F5 . E5 D5 | D5 - - . B4 . G4 . |"
        "A4 . C5 . E5 . A5 G5 | E5 - - . C5 D5 E5 . | F5 . E5 . D5 . C5 . | B4 - - . G#4 . B4 . |"
        "D5 . F5 . A5 - - . | G5 . F5 . E5 . D5 . | E5 . A5 . C6 - - . | B5 . A5 . G5 . E5 . |"
        "F5 - - . A5 - - . | G5 - - . B5 - D6 . | B5 - - . G#5 - - . | E5 . G#5 . B5 . D6 . |";
    Song song;
    // 44100 * 60 / (140 * 4) = 4725.
    song.stepFrames = 4725;
    song.steps = steps;
    song.echoSteps = 3;
    // The closed hat alternates 'x' at velocity 0.75 with 'g' at 0.4, which accents the eighths
    // over quieter sixteenths.
    song.tracks = {
        {Voice::Lead, parseMelody(melody, kEighth), 0.6f, -0.05f, 0.25f},
        {Voice::Bass, followChords(chords, kStepsPerBar, "R..R..O.R.R.5.O.", 2, steps), 0.8f, 0.0f, 0.0f},
        {Voice::Arp, followChords(chords, kStepsPerBar, "R.3.5.O.T.O.5.3.", 4, steps), 0.3f, 0.4f, 0.12f},
        {Voice::Kick, parseHits("X..x......x..x.. X..x......x..x.. X..x......x..x.. X..x......x.xx..", steps), 0.8f, 0.0f, 0.0f},
        {Voice::Snare, parseHits("....X.......X... ....X.......X... ....X.......X... ....X.......X.gX", steps), 0.45f, -0.1f, 0.0f},
        {Voice::HatClosed, parseHits("xgxgxgxgxgxgxgxg", steps), 0.28f, -0.3f, 0.0f},
    };
    return song;
}

// "Moon Bounce": D major, four on the floor with off-beat open hats; the melody sits an octave low and warm.
Song bounce() {
    // Twelve bars hold the four-bar snare pattern exactly three times. A bar count that isn't a
    // multiple of four would cut its fill off at the loop seam.
    const std::vector<std::string> chords{"D", "Bm", "G", "A", "D", "Bm", "G", "A", "Em", "G", "A", "A7"};
    const int steps = static_cast<int>(chords.size()) * kStepsPerBar;
    const char* melody =
        "F#5 - A5 - D6 - A5 - | B5 - A5 - F#5 - D5 - | G5 - B5 - D6 - B5 A5 | A5 - - - E5 - - . |"
        "F#5 . A5 . D6 . E6 . | F#6 - - E6 D6 - B5 - | D6 - B5 - G5 - B5 - | A5 - - - - - . . |"
        "G5 . E5 . B5 . G5 . | D6 . B5 . G5 . B5 . | C#6 - - B5 A5 - E5 - | A5 - C#6 - E6 - - . |";
    Song song;
    // 44100 * 60 / (126 * 4) = 5250.
    song.stepFrames = 5250;
    song.steps = steps;
    song.echoSteps = 3;
    song.echoFeedback = 0.3f;
    // The melody is written an octave above where it sounds: F#5, MIDI 78, plays as 66. The kick
    // takes steps 0, 4, 8 and 12 and the open hat 2, 6, 10 and 14, so they never coincide.
    song.tracks = {
        {Voice::Lead, transposed(parseMelody(melody, kEighth), -12), 0.65f, 0.0f, 0.25f},
        {Voice::Bass, followChords(chords, kStepsPerBar, "R..RO.R.R..RO.5.", 2, steps), 0.8f, 0.0f, 0.0f},
        {Voice::Arp, followChords(chords, kStepsPerBar, "O.5.T.5.O.5.T.5.", 5, steps), 0.3f, 0.45f, 0.15f},
        {Voice::Kick, parseHits("x...x...x...x...", steps), 0.8f, 0.0f, 0.0f},
        {Voice::Snare, parseHits("....X.......X... ....X.......X... ....X.......X... ....X.......XgXX", steps), 0.4f, 0.0f, 0.0f},
        {Voice::HatOpen, parseHits("..x...x...x...x.", steps), 0.14f, -0.3f, 0.0f},
        {Voice::HatClosed, parseHits(".g.g.g.g.g.g.g.g", steps), 0.3f, 0.3f, 0.0f},
    };
    return song;
}

// The menu: F major at an easy 90 BPM, a bell melody over warm pad chords, a soft pulse and a shaker.
Song lounge() {
    const std::vector<std::string> chords{"F", "Dm", "Bb", "C", "F", "Am", "Bb", "C"};
    const int steps = static_cast<int>(chords.size()) * kStepsPerBar;
    const char* melody =
        "C6 - - - A5 - - - | D6 - - - A5 - F5 - | F5 - - - D5 - F5 - | G5 - - - - - . . |"
        "A5 - - - C6 - - - | E6 - - - C6 - A5 - | D6 - - - C6 - Bb5 - | G5 - - - E5 - - - |";
    Song song;
    // 44100 * 60 / (90 * 4) = 7350.
    song.stepFrames = 7350;
    song.steps = steps;
    // Six steps of 7350 frames make 44100, so the repeats are exactly one second apart.
    song.echoSteps = 6;
    song.echoFeedback = 0.3f;
    // In the bass pattern the dashes extend the note before them: the root lasts 8 steps, the
    // fifth 4 and the root 4 again.
    song.tracks = {
        {Voice::Bell, transposed(parseMelody(melody, kEighth), -12), 0.8f, 0.0f, 0.3f},
        {Voice::Pad, holdChords(chords, kStepsPerBar, 3, steps), 0.5f, 0.0f, 0.0f},
        {Voice::Bass, followChords(chords, kStepsPerBar, "R-------5---R---", 2, steps), 0.6f, 0.0f, 0.0f},
        {Voice::Arp, followChords(chords, kStepsPerBar, "R...5...O...5...", 4, steps), 0.18f, 0.35f, 0.2f},
        {Voice::Kick, parseHits("x.......x.......", steps), 0.45f, 0.0f, 0.0f},
        {Voice::Shaker, parseHits("..g...x...g...x.", steps), 0.25f, -0.35f, 0.0f},
    };
    return song;
}

}  // namespace

Clip levelMusic(int index) {
    // The double remainder brings any index into range, negative ones included: -1 becomes 2 and 5
    // becomes 2. The default case stands for index 2, so a new track needs its own case as well as
    // a higher kLevelTracks.
    switch (((index % kLevelTracks) + kLevelTracks) % kLevelTracks) {
        case 0: return renderSong(cruise(), kMusicPeakDb);
        case 1: return renderSong(groove(), kMusicPeakDb);
        default: return renderSong(bounce(), kMusicPeakDb);
    }
}

Clip menuMusic() { return renderSong(lounge(), kMusicPeakDb); }

}  // namespace cr::synth
