/*
 * Gives the blade its own AudioSource at start and drives it from trigger events, with
 * bladeSingsOn filtering both the begin and the end.
 */
#include "vehicle/cutter_sound.h"

#include "actors/targets.h"
#include "platform/object.h"
#include "platform/registry.h"

namespace game {

void CutterSound::onStart() {
    auto* source = object().addComponent<cr::AudioSource>();
    Sow_Souse = object().refTo(source);
    source->setClip(Sow);
    source->setLoop(false);
    source->setOutputGroup(SFX);
    source->setVolume(0.4f);
}

void CutterSound::onTriggerBegin(cr::GameObject& other) {
    // A second target entering while the sound plays must not restart the clip.
    if (!bladeSingsOn(other) || !Sow_Souse || Sow_Souse->isPlaying()) return;
    // Looping is off after start-up and after a target leaves, so it is set before each play.
    Sow_Souse->setLoop(true);
    Sow_Souse->play();
}

void CutterSound::onTriggerEnd(cr::GameObject& other) {
    // The first target to leave ends the loop, even while another still touches.
    if (bladeSingsOn(other) && Sow_Souse) Sow_Souse->setLoop(false);
}

void CutterSound::describe(cr::Registry& registry) {
    registry.add<CutterSound>("CutterSound")
        .field("Sow", &CutterSound::Sow)
        .readOnly("Sow_Souse", &CutterSound::Sow_Souse)
        .field("SFX", &CutterSound::SFX);
}

}  // namespace game
