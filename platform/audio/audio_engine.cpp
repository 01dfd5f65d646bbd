#include "platform/audio/audio_engine.h"

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/runtime.h"

namespace cr {

AudioEngine::AudioEngine(Runtime& runtime, std::unique_ptr<AudioDevice> device)
    : runtime_(runtime), device_(std::move(device)) {}

AudioEngine::~AudioEngine() = default;

std::shared_ptr<const AudioClip> AudioEngine::clip(const std::string& assetPath) {
    auto it = clips_.find(assetPath);
    if (it != clips_.end()) return it->second;
    std::string error;
    const std::shared_ptr<const AssetSource> assets = runtime_.assetsShared();
    std::shared_ptr<AudioClip> loaded = readWavClip(*assets, assetPath, error);
    if (!loaded) {
        runtime_.log().write("audio: cannot load " + assetPath + ": " + error + "; it plays as silence");
        loaded = std::make_shared<AudioClip>();
    } else if (loaded->frames() == 0) {
        runtime_.log().write("audio: " + assetPath + " holds no samples; it plays as silence");
    } else if (device_ && !loaded->ready()) {
        // Only a device needs the samples. A long clip (a music track) is decoded off the game thread so
        // that starting a level does not stall a frame; it starts sounding a moment later.
        if (loaded->fileBytes > kBackgroundDecodeBytes) {
            decodes_.push_back({assetPath, std::async(std::launch::async, [loaded, assets, assetPath] {
                                    std::string e;
                                    return decodeWavClip(*assets, assetPath, *loaded, e) ? std::string() : e;
                                })});
        } else if (!decodeWavClip(*assets, assetPath, *loaded, error)) {
            runtime_.log().write("audio: cannot decode " + assetPath + ": " + error + "; it plays as silence");
        }
    }
    clips_.emplace(assetPath, loaded);
    return loaded;
}

void AudioEngine::collectDecodes() {
    std::erase_if(decodes_, [&](Decode& d) {
        if (d.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        if (const std::string error = d.result.get(); !error.empty())
            runtime_.log().write("audio: cannot decode " + d.assetPath + ": " + error + "; it plays as silence");
        return true;
    });
}

void AudioEngine::track(AudioSource& source) {
    if (source.voiceId_ == 0) source.voiceId_ = newVoiceId();
    if (source.tracked_) return;
    source.tracked_ = true;
    playing_.push_back({source.weak_from_this(), &source});
}

void AudioEngine::advance(double unscaledSeconds) {
    if (!decodes_.empty()) collectDecodes();
    // A look at the count, not a lock: the scene frees a component only at the end of a frame, never inside
    // this pass, so the pointer beside an unexpired owner stays valid throughout.
    bool ended = false;
    for (Playing& entry : playing_) {
        if (entry.owner.expired()) {
            entry.source = nullptr;
            ended = true;
            continue;
        }
        AudioSource& source = *entry.source;
        if (!source.gone()) {
            source.advance(unscaledSeconds);  // stops at most: the source is still there after it
            if (source.isPlaying()) continue;
        }
        source.tracked_ = false;
        entry.source = nullptr;
        ended = true;
    }
    // The rarer work is in calls of their own, so the pass over the sounds stays small.
    if (ended) dropEnded();
    if (device_) handOverVoices();  // without a device no one listens: voices() gathers them if asked
}

void AudioEngine::dropEnded() {
    std::erase_if(playing_, [](const Playing& entry) { return !entry.source; });
}

void AudioEngine::handOverVoices() {
    gatherVoices(voices_);
    handOver_ = voices_;  // the device hands back an old list in exchange; voices_ keeps what it was given
    device_->publish(handOver_);
}

void AudioEngine::gatherVoices(std::vector<VoiceParams>& out) const {
    out.clear();
    const AudioMixer& mixer = audioMixer(runtime_);
    // An app in the background is silent; its sounds keep their time and are heard again on return.
    const float appGain = runtime_.appPaused() ? 0.0f : 1.0f;
    for (const Playing& entry : playing_) {
        if (entry.owner.expired()) continue;
        const AudioSource& source = *entry.source;
        if (source.gone() || !source.isPlaying()) continue;
        out.push_back({source.voiceId(), source.serial(), source.loadedClip(),
                       appGain * source.effectiveVolume() * mixer.groupGain(source.outputGroup.name),
                       source.effectivePitch(), source.loop});
    }
}

const std::vector<VoiceParams>& AudioEngine::voices() const {
    if (!device_) gatherVoices(voices_);
    return voices_;
}

AudioEngine& installAudioEngine(Runtime& runtime, std::unique_ptr<AudioDevice> device) {
    auto& slot = runtime.shared<AudioEngineSlot>();
    slot.engine = std::make_unique<AudioEngine>(runtime, std::move(device));
    return *slot.engine;
}

AudioEngine& makeSilentAudioEngine(GameContext& runtime) {
    auto& slot = runtime.shared<AudioEngineSlot>();
    if (!slot.engine) slot.engine = std::make_unique<AudioEngine>(Runtime::of(runtime), nullptr);
    return *slot.engine;
}

}  // namespace cr
