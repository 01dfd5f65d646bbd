#pragma once
// CutterSound: the blade's whirr. It loops while a target (an alien or a crate) is in the blade and lets
// the current pass finish when one leaves.
#include "platform/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

namespace game {

class CutterSound : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    cr::AudioClipName Sow;        // the blade sound
    cr::MixerGroupName SFX;       // the sound-effects group

    void onStart() override;
    void onTriggerBegin(cr::GameObject& other) override;
    void onTriggerEnd(cr::GameObject& other) override;

    const cr::Ref<cr::AudioSource>& bladeSound() const { return Sow_Souse; }  // made at start-up

private:
    // state the code fills itself (reported, never set from outside)
    cr::Ref<cr::AudioSource> Sow_Souse;  // made at start-up
};

}  // namespace game
