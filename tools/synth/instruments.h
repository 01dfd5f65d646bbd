#pragma once
// The band's voices: each renders one note, from its onset until it has died away, as mono samples.
#include <cstdint>
#include <vector>

namespace cr::synth {

enum class Voice {
    Lead,       // soft pulse lead with delayed vibrato
    Bass,       // round triangle bass
    Arp,        // plucky square for arpeggios
    Pad,        // warm detuned saws (menu chords)
    Bell,       // gentle FM bell (menu melody)
    Kick,
    Snare,
    HatClosed,
    HatOpen,
    Shaker,
};

struct VoiceNote {
    double frequency = 440.0;  // ignored by drums
    float velocity = 1.0f;
    double gateSeconds = 0.1;  // how long the note is held
};

// `seed` varies the noise of drum hits between notes, deterministically.
std::vector<float> renderVoice(Voice voice, const VoiceNote& note, std::uint64_t seed, int sampleRate);

double midiToHz(int midi);

}  // namespace cr::synth
