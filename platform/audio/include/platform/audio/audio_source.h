#pragma once
// AudioSource: plays one clip through one mixer group. Scene type "AudioSource".
//
// - play() starts from the beginning (again, if it was playing); stop() ends it.
// - isPlaying() is true from play() until stop(), or until the clip ends when it does not loop. At pitch
//   p the clip lasts length / p. Switching loop off during playback lets the current pass finish.
// - Becoming live (enabled on a shown object, also the first time) plays the clip when playOnStart is
//   set and it is not already playing; disabling the source or hiding its object stops it. A source added
//   in code and given playOnStart before its start-up step plays then, unless it was played already.
// - A source that is not live does not play. Changing the clip (field or setClip) stops the old one.
// Volume is clamped to 0..1 and pitch to 0..3 when used.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/playback_clock.h"
#include "platform/component.h"
#include "platform/same_text.h"

namespace cr {

class AudioSource : public Component {
public:
    AudioClipName clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    bool playOnStart = false;
    MixerGroupName outputGroup{"SFX"};

    void play();
    void stop();
    bool isPlaying() const { return clock_.playing(); }

    void setClip(AudioClipName name);
    void setLoop(bool value) { loop = value; }
    void setVolume(float value);
    void setPitch(float value);
    void setOutputGroup(MixerGroupName group);

    // --- used by the audio engine ---
    // Moves the clock; stops a changed clip. Inline: the engine runs it for every playing sound every frame.
    void advance(double unscaledSeconds) {
        if (!clock_.playing()) return;
        if (!sameText(clip.name, loadedName_)) {  // the clip field was changed under a playing source
            stop();
            return;
        }
        clock_.advance(unscaledSeconds, effectivePitch(), loop);
    }
    float effectiveVolume() const { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }
    float effectivePitch() const { return std::isfinite(pitch) ? std::clamp(pitch, 0.0f, kMaxPitch) : 1.0f; }
    static constexpr float kMaxPitch = 3.0f;
    uint64_t voiceId() const { return voiceId_; }
    uint32_t serial() const { return serial_; }
    const AudioClip* loadedClip() const { return loaded_.get(); }

    void onCreate() override;
    void onStart() override;
    void onLiveChanged(bool live) override;
    void onDestroy() override;

private:
    void loadClip();

    std::shared_ptr<const AudioClip> loaded_;
    std::string loadedName_;
    PlaybackClock clock_;
    uint64_t voiceId_ = 0;
    uint32_t serial_ = 0;
    bool tracked_ = false;
    bool everPlayed_ = false;
    friend class AudioEngine;
};

}  // namespace cr
