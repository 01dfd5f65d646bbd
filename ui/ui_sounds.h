#pragma once
// UiSounds: the short sounds of a screen, through the sound-effects mixer group (so the sound switch
// silences them): a click for every button press that calls something, the purchase chime, the unlock
// and the end-panel chimes. Sits on the scene's camera; other components play through it.
#include <cstdint>
#include <string>

#include "platform/assets.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

namespace game {

class UiSounds : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    cr::AudioClipName click{"ui_click.wav"};
    cr::AudioClipName purchase{"coin.wav"};
    cr::AudioClipName unlock{"coin.wav"};
    cr::AudioClipName endPanel{"coin.wav"};
    float unlockPitch = 1.5f;    // the coin chime, higher: something new is open
    float endPanelPitch = 0.8f;  // lower: the attempt is over
    cr::MixerGroupName SFX{"SFX"};

    void Click();
    void Purchase();
    void Unlock();
    void EndPanel();

    void onStart() override;
    void onFrame() override;

    // The UiSounds on the object, if any (a scene without one stays silent).
    static void play(cr::GameObject* on, void (UiSounds::*which)());
    int playedCount() const { return played; }

private:
    void playClip(const cr::AudioClipName& clip, float pitch, cr::Ref<cr::AudioSource>& voice);

    cr::Ref<cr::AudioSource> clickVoice, purchaseVoice, unlockVoice, endVoice;
    int played = 0;  // for tests and reports
    const uint64_t* clicks_ = nullptr;  // the run's count of answered button presses
    uint64_t* heard_ = nullptr;         // the run's count of those already heard
};

}  // namespace game
