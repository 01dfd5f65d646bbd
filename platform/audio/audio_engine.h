#pragma once
// The run's audio: the clip cache (headers only without a device; 16-bit samples with one), the sources that are playing, and the sound device if there is one.
//
// Time: sounds run on unscaled (real) time. Slow motion does not slow them and a pause (time scale 0)
// does not freeze them; what the game wants silent while paused it stops itself. Each frame the engine
// moves every playing source's clock by the unscaled frame time × its pitch, ends finished one-shots, and
// hands the voices to the device. Without a device (headless runs, or no sound hardware) the same clocks
// run, so whether a source is playing never depends on having speakers.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/software_mixer.h"
#include "platform/game_context.h"

namespace cr {

class AudioDevice;
class AudioSource;
class Component;
class GameContext;
class Runtime;

class AudioEngine {
public:
    // `device` may be null: the engine then keeps time silently.
    AudioEngine(Runtime& runtime, std::unique_ptr<AudioDevice> device);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The clip at an asset path ("sounds/shot.wav"), read once per run. An unreadable file is logged once
    // and gives an empty clip, which plays as silence and never counts as playing.
    std::shared_ptr<const AudioClip> clip(const std::string& assetPath);
    // A source that has just started playing; the engine keeps its clock running until it stops.
    void track(AudioSource& source);
    // Once per frame (the audio upkeep of every scene calls it).
    void advance(double unscaledSeconds);
    bool hasDevice() const { return device_ != nullptr; }
    uint64_t newVoiceId() { return ++lastVoiceId_; }
    // The voices as the device gets them: with a device, what the last frame handed to it; without one
    // (nothing listens), they are put together only when asked, from the sources playing now.
    const std::vector<VoiceParams>& voices() const;

    // Clips larger than this are decoded in the background when there is a device.
    static constexpr std::uintmax_t kBackgroundDecodeBytes = 256u * 1024u;

private:
    struct Decode {
        std::string assetPath;
        std::future<std::string> result;  // the error, "" on success
    };
    void collectDecodes();
    [[gnu::noinline]] void dropEnded();       // the sources that stopped leave the list
    [[gnu::noinline]] void handOverVoices();  // to the device
    void gatherVoices(std::vector<VoiceParams>& out) const;

    Runtime& runtime_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
    struct Playing {
        std::weak_ptr<Component> owner;
        AudioSource* source;  // valid while owner has not expired
    };
    std::vector<Playing> playing_;
    mutable std::vector<VoiceParams> voices_;  // the last hand-over (gathered when asked, without a device)
    std::vector<VoiceParams> handOver_;        // the list given to the device, reused
    uint64_t lastVoiceId_ = 0;
    std::vector<Decode> decodes_;          // its futures wait for decodes under way when the engine goes
    std::unique_ptr<AudioDevice> device_;  // declared last: closed before the clips it plays go
};

// Where the run keeps its engine (one of the context's shared services).
struct AudioEngineSlot {
    std::unique_ptr<AudioEngine> engine;
};
// A silent engine in the slot, for a run that asks before installAudio made one.
AudioEngine& makeSilentAudioEngine(GameContext& runtime);
// The run's engine. Created silent on first use if installAudio has not made one. Inline: the audio upkeep
// asks for it every frame.
inline AudioEngine& audioEngine(GameContext& runtime) {
    auto& slot = runtime.shared<AudioEngineSlot>();
    return slot.engine ? *slot.engine : makeSilentAudioEngine(runtime);
}
// Makes the run's engine (installAudio does this once, before any scene).
AudioEngine& installAudioEngine(Runtime& runtime, std::unique_ptr<AudioDevice> device);

}  // namespace cr
