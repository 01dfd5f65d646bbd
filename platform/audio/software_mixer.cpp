/*
 * Mixes the wanted voices into stereo blocks from a fixed set of slots. An update matches the
 * voice list to slots by id, sets their targets and marks slots whose voice has left the list; the
 * next render adds the slots together and frees the marked ones. Position, gain and pitch stay in
 * the slot between blocks, so each block goes on where the last one ended.
 */
#include "platform/audio/software_mixer.h"

#include <algorithm>
#include <cmath>

namespace cr {

// A rate of zero or below becomes 48000, so mixSlot never divides by zero.
SoftwareMixer::SoftwareMixer(int outputRate, size_t maxVoices)
    : outputRate_(outputRate > 0 ? outputRate : 48000), slots_(maxVoices) {}

SoftwareMixer::Slot* SoftwareMixer::find(uint64_t id) {
    for (auto& s : slots_)
        if (s.used && s.id == id) return &s;
    return nullptr;
}

SoftwareMixer::Slot* SoftwareMixer::freeSlot() {
    for (auto& s : slots_)
        if (!s.used) return &s;
    return nullptr;  // every slot busy: the newest voice stays silent
}

void SoftwareMixer::update(const std::vector<VoiceParams>& voices) {
    for (auto& s : slots_) s.seen = false;
    for (const auto& v : voices) {
        if (!v.clip || v.clip->decodedFrames() == 0) continue;  // silent, or still being decoded
        Slot* slot = find(v.id);
        // A new serial means the source was played again; a voice that returns while its slot is
        // fading also starts from the beginning.
        const bool restart = !slot || slot->serial != v.serial || slot->clip != v.clip || slot->releasing;
        if (!slot) slot = freeSlot();
        if (!slot) continue;
        if (restart) {
            *slot = Slot{};
            slot->used = true;
            slot->id = v.id;
            slot->serial = v.serial;
            slot->clip = v.clip;
            slot->gain = v.gain;  // a fresh start does not fade in: the clip's own attack is heard
            slot->pitch = v.pitch;
        }
        // A finished one-shot still in the list keeps its slot; freeing it earlier would make the
        // next update start it again.
        slot->seen = true;
        slot->targetGain = v.gain;
        slot->targetPitch = v.pitch;
        slot->loop = v.loop;
    }
    for (auto& s : slots_)
        if (s.used && !s.seen) {
            s.releasing = true;  // stopped by the game: fade out over the next block to avoid a click
            s.targetGain = 0;
        }
}

void SoftwareMixer::mixSlot(Slot& s, float* out, int frames) {
    const AudioClip& clip = *s.clip;
    const size_t length = clip.decodedFrames();
    const int channels = clip.channels;
    const int16_t* data = clip.samples.data();
    constexpr float kScale = 1.0f / 32768.0f;
    // Clip frames per output frame at pitch 1: 22050 Hz into 44100 Hz gives 0.5.
    const double rateRatio = static_cast<double>(clip.sampleRate) / outputRate_;
    // Spreads the change evenly over the block: 1 to 0 in 500 frames is -0.002 a frame. render has
    // already turned away a frame count of zero.
    const float gainStep = (s.targetGain - s.gain) / static_cast<float>(frames);
    const float pitchStep = (s.targetPitch - s.pitch) / static_cast<float>(frames);
    float gain = s.gain, pitch = s.pitch;
    double pos = s.position;
    for (int i = 0; i < frames; ++i) {
        gain += gainStep;
        pitch += pitchStep;
        const size_t a = static_cast<size_t>(pos);
        // The neighbour to blend with: position 2.25 takes 75% of frame 2 and 25% of frame 3. Past
        // the last frame a loop blends into frame 0, a one-shot holds.
        const size_t b = a + 1 < length ? a + 1 : (s.loop ? 0 : a);
        const float t = static_cast<float>(pos - static_cast<double>(a));
        if (channels == 2) {
            const float l0 = data[2 * a], l1 = data[2 * b], r0 = data[2 * a + 1], r1 = data[2 * b + 1];
            out[2 * i] += gain * kScale * (l0 + t * (l1 - l0));
            out[2 * i + 1] += gain * kScale * (r0 + t * (r1 - r0));
        } else {
            const float s0 = data[a], s1 = data[b];
            const float v = gain * kScale * (s0 + t * (s1 - s0));
            out[2 * i] += v;
            out[2 * i + 1] += v;
        }
        pos += std::max(0.0, static_cast<double>(pitch)) * rateRatio;
        if (pos >= static_cast<double>(length)) {
            if (!s.loop) {
                s.finished = true;
                break;
            }
            // Keeps the overshoot so the loop stays in time: 1000.5 in a 1000-frame clip goes on
            // at 0.5.
            pos = std::fmod(pos, static_cast<double>(length));
        }
    }
    s.position = pos;
    // Lands exactly on the target, so rounding in the steps does not build up.
    s.gain = s.targetGain;
    s.pitch = s.targetPitch;
}

void SoftwareMixer::render(float* stereo, int frames) {
    if (frames <= 0) return;
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    for (auto& s : slots_) {
        if (!s.used) continue;
        if (!s.finished) mixSlot(s, stereo, frames);
        // The fade reached zero within this block, so the slot can go.
        if (s.releasing) s = Slot{};
    }
    for (int i = 0; i < 2 * frames; ++i) stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
}

size_t SoftwareMixer::soundingVoices() const {
    return static_cast<size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used && !s.finished; }));
}

}  // namespace cr
