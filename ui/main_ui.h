#pragma once
// MainUI: the main menu. It signs the player in to the game service when the scene is created, keeps
// the button captions in the chosen language, applies the music and sound switches to the audio mixer
// every frame, and leads into the garage.
#include "platform/audio/audio_mixer.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Registry;
class Text;
}  // namespace cr

namespace game {

class SaveLoad;

class MainUI : public cr::Component {
public:
    static constexpr float kMusicOn = -1, kMusicOff = -88;
    static constexpr float kSoundOn = 4, kSoundOff = -88;

    cr::ObjectRef Play;
    cr::ObjectRef ButtonSettings;
    cr::MixerGroupName Mixer{"Master"};
    cr::ObjectRef music;
    cr::ObjectRef sound;

    void GameMap();
    void Music();
    void Sound();
    void LoadSave();

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    friend void registerMainUI(cr::Registry& registry);
    SaveLoad* save();
    static cr::Ref<cr::Text> captionOf(const cr::ObjectRef& button);

    cr::Ref<cr::Text> playText, settingsText, musicText, soundText;
    bool warnedNoSave = false;
};

void registerMainUI(cr::Registry& registry);

}  // namespace game
