#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_engine.h"
#include "platform/runtime.h"

namespace cr {

void AudioSource::loadClip() {
    if (clip.name == loadedName_ && (loaded_ || clip.empty())) return;
    loadedName_ = clip.name;
    loaded_ = clip.empty() ? nullptr : audioEngine(runtime()).clip(clip.path());
}

void AudioSource::play() {
    if (!isLive()) return;  // a disabled source, or one on a hidden object, stays silent
    loadClip();
    everPlayed_ = true;
    ++serial_;
    clock_.start(loaded_ ? loaded_->length() : 0.0);
    if (clock_.playing()) audioEngine(runtime()).track(*this);
}

void AudioSource::stop() { clock_.stop(); }

void AudioSource::setClip(AudioClipName name) {
    if (name == clip) return;
    clip = std::move(name);
    stop();
    if (isLive()) loadClip();  // read the file now rather than on the first play
}

void AudioSource::setVolume(float value) {
    if (std::isfinite(value)) volume = std::clamp(value, 0.0f, 1.0f);
}

void AudioSource::setPitch(float value) {
    if (std::isfinite(value)) pitch = std::clamp(value, 0.0f, kMaxPitch);
}

void AudioSource::setOutputGroup(MixerGroupName group) {
    if (!AudioMixer::hasGroup(group.name)) {
        runtime().log().write("audio: unknown mixer group \"" + group.name + "\" for the sound on '" +
                              object().name() + "'; it keeps \"" + outputGroup.name + "\"");
        return;
    }
    outputGroup = std::move(group);
}

void AudioSource::onCreate() {
    loadClip();
    if (playOnStart) play();  // the first time it is live
}

void AudioSource::onStart() {
    // A source added in code gets its fields after its creation step; play-on-start set then still counts.
    if (playOnStart && !everPlayed_) play();
}

void AudioSource::onLiveChanged(bool live) {
    if (!live)
        stop();
    else if (playOnStart && !isPlaying())
        play();
}

void AudioSource::onDestroy() { stop(); }

}  // namespace cr
