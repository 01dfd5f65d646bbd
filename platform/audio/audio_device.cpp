/*
 * Opens the sound output and feeds it from a mixer. The game side hands over a full list of voices
 * with publish, and SDL_mixer's music hook calls renderBlock on the audio thread, which takes the
 * newest list and mixes a block. The two sides share only pending_ and fresh_, guarded by
 * handOver_.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace cr {

namespace {
constexpr int kWantedRate = 48000;
constexpr int kBlockFrames = 1024;  // about 21 ms per block at 48 kHz
constexpr size_t kMaxVoices = 64;

void SDLCALL mixHook(void* device, Uint8* stream, int bytes) {
    // A stereo float frame is 8 bytes, so a block of 8192 bytes is 1024 frames.
    static_cast<AudioDevice*>(device)->renderBlock(reinterpret_cast<float*>(stream),
                                                   bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Float stereo is fixed (SDL converts if the hardware wants something else); the rate may differ.
    if (Mix_OpenAudioDevice(kWantedRate, AUDIO_F32SYS, 2, kBlockFrames, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) !=
        0) {
        // The message is copied before the subsystem is shut down.
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_F32SYS || channels != 2 || rate <= 0) {
        error = "the device did not accept float stereo output";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<AudioDevice> device(new AudioDevice(rate));
    // The hook keeps a raw pointer to the device, so the destructor must unhook it before the
    // members go.
    Mix_HookMusic(&mixHook, device.get());
    return device;
}

AudioDevice::AudioDevice(int sampleRate) : mixer_(sampleRate, kMaxVoices) {
    pending_.reserve(kMaxVoices);
    current_.reserve(kMaxVoices);
}

AudioDevice::~AudioDevice() {
    Mix_HookMusic(nullptr, nullptr);  // SDL_mixer locks the device for this: no callback runs afterwards
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The caller gets the earlier list back in voices and must refill it. A second publish before the
// next block replaces the first.
void AudioDevice::publish(std::vector<VoiceParams>& voices) {
    std::lock_guard lock(handOver_);
    pending_.swap(voices);
    fresh_ = true;
}

void AudioDevice::renderBlock(float* stereo, int frames) {
    bool taken = false;
    {
        // The audio thread must not wait for the game. If the lock is taken, the block plays the
        // current voices, and fresh_ stays set for the next one.
        std::unique_lock lock(handOver_, std::try_to_lock);
        if (lock && fresh_) {
            current_.swap(pending_);
            fresh_ = false;
            taken = true;
        }
    }
    if (taken) mixer_.update(current_);
    mixer_.render(stereo, frames);
}

}  // namespace cr
