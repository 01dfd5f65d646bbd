/*
 * Renders single notes and drum hits into mono buffers. renderVoice picks the generator for the
 * voice, which sizes its own buffer, runs an oscillator or noise source through filters and an
 * envelope, and returns the result to be scaled by velocity. Oscillators, filters and noise are
 * created anew for each note, so notes share no state and the same arguments give the same
 * samples.
 */
#include "tools/synth/instruments.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/envelopes.h"
#include "tools/synth/filters.h"
#include "tools/synth/levels.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillators.h"

namespace cr::synth {

namespace {

// adsrLevel reaches zero at gate plus release, so a buffer of this length holds the whole tail and
// ends in silence.
std::size_t noteFrames(const Adsr& env, const VoiceNote& note, int sampleRate) {
    return framesFor(note.gateSeconds + env.release, sampleRate);
}

// The softened pulse lead. Its filter cutoff is five times the note's frequency within limits: 440
// Hz gives 2200 Hz, while 200 Hz is raised to 1500 Hz.
std::vector<float> lead(const VoiceNote& note, int sr) {
    const Adsr env{0.006, 0.15, 0.7, 0.09};
    std::vector<float> out(noteFrames(env, note, sr));
    Phasor phase;
    Svf tone;
    // Key-tracked cutoff: high notes keep their sparkle, low ones do not buzz.
    tone.setup(std::clamp(note.frequency * 5.0, 1500.0, 6000.0), 0.7, sr);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        // Vibrato waits 0.15 s, then deepens over 0.2 s to 1% of the pitch, so short notes stay
        // steady.
        const double vibratoDepth = t > 0.15 ? 0.01 * std::min(1.0, (t - 0.15) / 0.2) : 0.0;
        const double hz = note.frequency * (1.0 + vibratoDepth * std::sin(kTwoPi * 5.5 * t));
        const float x = pulse(phase.advance(hz, sr), hz / sr, 0.3);
        out[i] = 0.5f * tone.process(x).low * adsrLevel(env, t, note.gateSeconds);
    }
    return out;
}

// A triangle carries the tone and a quiet square from the same phase adds harmonics in step with
// it. The cutoff floor matters for low notes: 55 Hz would give 330 Hz and is raised to 400 Hz.
std::vector<float> bass(const VoiceNote& note, int sr) {
    const Adsr env{0.003, 0.18, 0.55, 0.05};
    std::vector<float> out(noteFrames(env, note, sr));
    Phasor phase;
    Svf tone;
    tone.setup(std::clamp(note.frequency * 6.0, 400.0, 1500.0), 0.7, sr);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        const double p = phase.advance(note.frequency, sr);
        const float x = triangle(p) + 0.25f * pulse(p, note.frequency / sr, 0.5);
        out[i] = 0.7f * tone.process(x).low * adsrLevel(env, t, note.gateSeconds);
    }
    return out;
}

// The pluck comes from the envelope: the level drops to about 0.15 within 0.1 s, so a longer gate
// adds only a quiet tail.
std::vector<float> arp(const VoiceNote& note, int sr) {
    const Adsr env{0.002, 0.1, 0.15, 0.05};
    std::vector<float> out(noteFrames(env, note, sr));
    Phasor phase;
    Svf tone;
    tone.setup(2800.0, 0.7, sr);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        const float x = pulse(phase.advance(note.frequency, sr), note.frequency / sr, 0.5);
        out[i] = 0.8f * tone.process(x).low * adsrLevel(env, t, note.gateSeconds);
    }
    return out;
}

// Here the seed sets the saws' starting phases, not any noise, so pads with different seeds beat
// differently.
std::vector<float> pad(const VoiceNote& note, std::uint64_t seed, int sr) {
    const Adsr env{0.25, 0.4, 0.8, 0.6};
    std::vector<float> out(noteFrames(env, note, sr));
    Noise rng(seed);
    Phasor a(rng.uniform()), b(rng.uniform());
    // At 440 Hz the saws run at about 441.5 and 438.5 Hz, which beats some three times a second.
    const double detune = std::pow(2.0, 6.0 / 1200.0);  // 6 cents each way: slow, gentle beating
    Svf tone;
    tone.setup(1100.0, 0.6, sr);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        const double ha = note.frequency * detune;
        const double hb = note.frequency / detune;
        const float x = saw(a.advance(ha, sr), ha / sr) + saw(b.advance(hb, sr), hb / sr);
        out[i] = 0.25f * tone.process(x).low * adsrLevel(env, t, note.gateSeconds);
    }
    return out;
}

// Zero decay and full sustain keep the envelope flat until the gate ends; the fading while held
// comes from the expDecay factor below.
std::vector<float> bell(const VoiceNote& note, int sr) {
    const Adsr env{0.003, 0.0, 1.0, 0.3};
    std::vector<float> out(noteFrames(env, note, sr));
    Phasor phase;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        const double p = phase.advance(note.frequency, sr);
        // The brightness fades faster than the tone: a struck, then singing, bell.
        const double index = 1.5 * std::exp(-t / 0.3) + 0.2;
        // The modulator runs at twice the note's frequency. Dividing by kTwoPi turns the index
        // from radians into the cycles that the phase is counted in.
        const float x = sine(p + index / kTwoPi * sine(2.0 * p));
        out[i] = 0.5f * x * expDecay(t, 0.9) * adsrLevel(env, t, note.gateSeconds);
    }
    return out;
}

// The pitch drops from 160 Hz towards 50 Hz, which makes the thump. The last factor stays at 1
// until 0.30 s, then ramps down to zero at the buffer's end, where the decay alone would leave a
// step.
std::vector<float> kick(int sr) {
    std::vector<float> out(framesFor(0.35, sr));
    Phasor phase;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        const double hz = 50.0 + 110.0 * std::exp(-t / 0.03);
        out[i] = sine(phase.advance(hz, sr)) * attackDecay(t, 0.001, 0.12) * std::min(1.0f, static_cast<float>((0.35 - t) / 0.05));
    }
    return out;
}

// A short 185 Hz tone gives the body and band-passed noise the rattle, which lasts a little
// longer. The final 0.03 s ramp closes both.
std::vector<float> snare(std::uint64_t seed, int sr) {
    std::vector<float> out(framesFor(0.25, sr));
    Noise rng(seed);
    Svf band;
    band.setup(2200.0, 0.6, sr);
    Phasor body;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        const float tone = 0.8f * sine(body.advance(185.0, sr)) * attackDecay(t, 0.001, 0.05);
        const float rattle = 2.2f * band.process(rng.white()).band * attackDecay(t, 0.001, 0.07);
        out[i] = (tone + rattle) * std::min(1.0f, static_cast<float>((0.25 - t) / 0.03));
    }
    return out;
}

// Six time constants leave about 0.25% of the level, so the length follows tau: 0.108 s for the
// closed hat and 0.72 s for the open one. The closing fade removes what is left.
std::vector<float> hat(std::uint64_t seed, double tau, double cutoff, int sr) {
    std::vector<float> out(framesFor(6.0 * tau, sr));
    Noise rng(seed);
    Svf high;
    high.setup(cutoff, 0.7, sr);
    OnePoleLowPass soften;
    soften.setCutoff(11000.0, sr);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        out[i] = 2.0f * soften.process(high.process(rng.white()).high) * attackDecay(t, 0.0005, tau);
    }
    fadeOut(out, out.size() / 4);
    return out;
}

// The 12 ms attack, slow beside the other drums, makes the noise swell instead of strike. The fade
// covers the last 40 ms.
std::vector<float> shaker(std::uint64_t seed, int sr) {
    std::vector<float> out(framesFor(0.12, sr));
    Noise rng(seed);
    Svf band;
    band.setup(5500.0, 1.2, sr);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sr;
        out[i] = 1.5f * band.process(rng.white()).band * attackDecay(t, 0.012, 0.03);
    }
    fadeOut(out, out.size() / 3);
    return out;
}

}  // namespace

// Twelve steps double the frequency: 69 gives 440 Hz, 81 gives 880 Hz and 57 gives 220 Hz.
double midiToHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Only the pad, snare, hats and shaker use the seed. Drums ignore gateSeconds as well as
// frequency, so their length is fixed by the generator. A value outside the enum returns an empty
// buffer.
std::vector<float> renderVoice(Voice voice, const VoiceNote& note, std::uint64_t seed, int sampleRate) {
    std::vector<float> out;
    switch (voice) {
        case Voice::Lead: out = lead(note, sampleRate); break;
        case Voice::Bass: out = bass(note, sampleRate); break;
        case Voice::Arp: out = arp(note, sampleRate); break;
        case Voice::Pad: out = pad(note, seed, sampleRate); break;
        case Voice::Bell: out = bell(note, sampleRate); break;
        case Voice::Kick: out = kick(sampleRate); break;
        case Voice::Snare: out = snare(seed, sampleRate); break;
        case Voice::HatClosed: out = hat(seed, 0.018, 7000.0, sampleRate); break;
        case Voice::HatOpen: out = hat(seed, 0.12, 6500.0, sampleRate); break;
        case Voice::Shaker: out = shaker(seed, sampleRate); break;
    }
    for (float& s : out) s *= note.velocity;
    return out;
}

}  // namespace cr::synth
