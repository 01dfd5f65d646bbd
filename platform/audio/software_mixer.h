#pragma once
// The mixer that runs on the sound device's thread: every playing voice resampled by its pitch (linear
// interpolation), scaled by its gain and summed into interleaved stereo floats, each sample clamped to
// [-1, 1] so a boosted group saturates instead of wrapping. Pitch and gain glide from their last value to
// the new one across each rendered block, so a pitch that changes every physics step sounds smooth.
// It never allocates after construction and takes no locks; the device hands it voice lists.
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace cr {

// One voice as the game wants it to sound now.
struct VoiceParams {
    uint64_t id = 0;      // stable for the sound source
    uint32_t serial = 0;  // changes on every play(): the voice starts again from the beginning
    const AudioClip* clip = nullptr;  // owned by the clip cache, alive for the whole run
    float gain = 1;       // source volume × group gains
    float pitch = 1;
    bool loop = false;
};

class SoftwareMixer {
public:
    explicit SoftwareMixer(int outputRate, size_t maxVoices = 64);

    // The voices that should sound from now on. Voices no longer listed fade out over the next block.
    void update(const std::vector<VoiceParams>& voices);
    // Overwrites `frames` stereo frames (2 × frames floats).
    void render(float* stereo, int frames);

    int outputRate() const { return outputRate_; }
    // Voices still producing sound (tests and the benchmark look at it).
    size_t soundingVoices() const;

private:
    struct Slot {
        bool used = false;
        bool seen = false;
        bool finished = false;  // a one-shot pass ended; stays reserved until the game drops the voice
        bool releasing = false;
        uint64_t id = 0;
        uint32_t serial = 0;
        const AudioClip* clip = nullptr;
        double position = 0;  // in clip frames
        float gain = 0, targetGain = 0;
        float pitch = 1, targetPitch = 1;
        bool loop = false;
    };
    Slot* find(uint64_t id);
    Slot* freeSlot();
    void mixSlot(Slot& slot, float* stereo, int frames);

    int outputRate_;
    std::vector<Slot> slots_;
};

}  // namespace cr
