#include "ui/ui_sounds.h"

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/game_context.h"
#include "platform/ui/button.h"

namespace game {

namespace {
// The clicks already answered with a sound, for the whole run: a click that loaded another scene is heard
// at the new scene's first frame.
struct HeardClicks {
    uint64_t count = 0;
};
}  // namespace

// Both counts outlive the scene: they are found once, not looked up every frame.
void UiSounds::onStart() {
    clicks_ = &runtime().shared<cr::UiClicks>().count;
    heard_ = &runtime().shared<HeardClicks>().count;
}

void UiSounds::onFrame() {
    if (*clicks_ == *heard_) return;
    if (runtime().loadPending()) return;  // this screen is about to go: the next one plays it
    *heard_ = *clicks_;
    Click();
}

void UiSounds::playClip(const cr::AudioClipName& clip, float pitch, cr::Ref<cr::AudioSource>& voice) {
    if (clip.empty()) return;
    if (!voice) {
        auto* source = object().addComponent<cr::AudioSource>();
        source->setOutputGroup(SFX);
        voice = object().refTo(source);
    }
    cr::AudioSource* source = voice.get();
    if (!source) return;
    source->setClip(clip);
    source->setPitch(pitch);
    source->play();
    ++played;
}

void UiSounds::Click() { playClip(click, 1, clickVoice); }
void UiSounds::Purchase() { playClip(purchase, 1, purchaseVoice); }
void UiSounds::Unlock() { playClip(unlock, unlockPitch, unlockVoice); }
void UiSounds::EndPanel() { playClip(endPanel, endPanelPitch, endVoice); }

void UiSounds::play(cr::GameObject* on, void (UiSounds::*which)()) {
    if (auto* sounds = on ? on->getComponent<UiSounds>() : nullptr) (sounds->*which)();
}

void UiSounds::describe(cr::Registry& registry) {
    registry.add<UiSounds>("UiSounds")
        .field("click", &UiSounds::click)
        .field("purchase", &UiSounds::purchase)
        .field("unlock", &UiSounds::unlock)
        .field("endPanel", &UiSounds::endPanel)
        .field("unlockPitch", &UiSounds::unlockPitch)
        .field("endPanelPitch", &UiSounds::endPanelPitch)
        .field("SFX", &UiSounds::SFX)
        .readOnly("played", &UiSounds::played)
        .op("Click", &UiSounds::Click)
        .op("Purchase", &UiSounds::Purchase)
        .op("Unlock", &UiSounds::Unlock)
        .op("EndPanel", &UiSounds::EndPanel);
}

}  // namespace game
