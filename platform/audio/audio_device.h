#pragma once
// The sound device, opened through SDL's own audio: SDL's audio thread calls our software mixer for each
// block; the game thread hands over the wanted voices once per frame. (A mixing library would only add its
// decoders' dozen shared libraries to every start: the game mixes itself.)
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
    int sampleRate() const { return mixer_->outputRate(); }
    // Audio thread: takes the latest hand-over if it can without waiting, then mixes one block.
    void renderBlock(float* stereo, int frames);

private:
    AudioDevice();

    std::mutex handOver_;
    std::vector<VoiceParams> pending_;  // guarded by handOver_
    bool fresh_ = false;                // guarded by handOver_
    std::vector<VoiceParams> current_;  // audio thread only
    std::unique_ptr<SoftwareMixer> mixer_;  // audio thread only, once the device plays
    unsigned device_ = 0;                    // SDL's id of the open device
};

}  // namespace cr
