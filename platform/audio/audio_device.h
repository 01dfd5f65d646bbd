#pragma once
// The sound device, opened through SDL_mixer. SDL_mixer runs the device and calls our software mixer from
// its audio thread (as its music hook); the game thread hands over the wanted voices once per frame.
// The hand-over swaps whole lists under a mutex that the audio thread only ever try-locks, so the audio
// thread never waits on the game and never allocates.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/software_mixer.h"

namespace cr {

class AudioDevice {
public:
    // nullptr when no device can be opened; `error` then says why.
    static std::unique_ptr<AudioDevice> open(std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Game thread: the voices that should sound now. `voices` comes back holding an old list to refill.
    void publish(std::vector<VoiceParams>& voices);
    int sampleRate() const { return mixer_.outputRate(); }
    // Audio thread: takes the latest hand-over if it can without waiting, then mixes one block.
    void renderBlock(float* stereo, int frames);

private:
    explicit AudioDevice(int sampleRate);

    std::mutex handOver_;
    std::vector<VoiceParams> pending_;  // guarded by handOver_
    bool fresh_ = false;                // guarded by handOver_
    std::vector<VoiceParams> current_;  // audio thread only
    SoftwareMixer mixer_;               // audio thread only
};

}  // namespace cr
