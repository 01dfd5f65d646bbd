#include "platform/audio/audio_device.h"

#include <SDL.h>

namespace cr {

namespace {
constexpr int kWantedRate = 48000;
constexpr int kBlockFrames = 1024;  // about 21 ms per block at 48 kHz
constexpr size_t kMaxVoices = 64;

void SDLCALL mixBlock(void* device, Uint8* stream, int bytes) {
    static_cast<AudioDevice*>(device)->renderBlock(reinterpret_cast<float*>(stream),
                                                   bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<AudioDevice> device(new AudioDevice());
    // Float stereo is fixed (SDL converts if the hardware wants something else); the rate may differ.
    SDL_AudioSpec wanted{}, got{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kBlockFrames;
    wanted.callback = &mixBlock;
    wanted.userdata = device.get();
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (got.format != AUDIO_F32SYS || got.channels != 2 || got.freq <= 0) {
        error = "the device did not accept float stereo output";
        return nullptr;  // closed by its destructor
    }
    // The device opens paused: the mixer exists before the first block is asked for.
    device->mixer_ = std::make_unique<SoftwareMixer>(got.freq, kMaxVoices);
    SDL_PauseAudioDevice(device->device_, 0);
    return device;
}

AudioDevice::AudioDevice() {
    pending_.reserve(kMaxVoices);
    current_.reserve(kMaxVoices);
}

AudioDevice::~AudioDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for the audio thread: no block is mixed afterwards
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::publish(std::vector<VoiceParams>& voices) {
    std::lock_guard lock(handOver_);
    pending_.swap(voices);
    fresh_ = true;
}

void AudioDevice::renderBlock(float* stereo, int frames) {
    bool taken = false;
    {
        std::unique_lock lock(handOver_, std::try_to_lock);
        if (lock && fresh_) {
            current_.swap(pending_);
            fresh_ = false;
            taken = true;
        }
    }
    if (taken) mixer_->update(current_);
    mixer_->render(stereo, frames);
}

}  // namespace cr
