#pragma once
// MainUI: the main menu. It signs the player in to the game service when the scene is created, keeps
// the button captions in the chosen language, applies the music and sound switches to the audio mixer
// every frame, shows the track aids' switches (the ghost of the best run, the best-distance marker), and
// leads into the garage.
#include <map>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/component.h"
#include "platform/component_cache.h"
#include "platform/ref.h"
#include "platform/ui/ui_bridge.h"
#include "services/gpgs_manager.h"

namespace cr {
class Registry;
class Text;
}  // namespace cr

namespace game {

class SaveLoad;

class MainUI : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    static constexpr float kMusicOn = -1, kMusicOff = -88;
    static constexpr float kSoundOn = 4, kSoundOff = -88;
    static constexpr cr::Color kSwitchOffTint{120, 120, 135, 255};  // a switch button that is off

    cr::ObjectRef Play;
    cr::ObjectRef ButtonSettings;
    cr::MixerGroupName Mixer{"Master"};
    cr::ObjectRef music;
    cr::ObjectRef sound;
    cr::ObjectRef ghost;   // the ghost of the best run: on or off
    cr::ObjectRef marker;  // the best-distance marker: on or off
    cr::ObjectRef Status;      // a text label: what the cloud and achievement buttons did
    float statusSeconds = 3;  // how long a status line stays

    // Shows the text of `key` on the status line for statusSeconds (a key of "" clears it).
    void showStatus(const std::string& key);
    const std::string& status() const { return statusKey; }  // the key on the status line now

    void GameMap();
    void Music();
    void Sound();
    void Ghost();
    void Marker();
    void LoadSave();

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    SaveLoad* save();
    static cr::Ref<cr::Text> captionOf(const cr::ObjectRef& button);
    void showSwitch(const cr::ObjectRef& button, bool on);

    cr::Ref<cr::Text> playText, settingsText, musicText, soundText, ghostText, markerText;
    cr::ComponentCache<cr::Text> statusText;  // the status line's label, found once
    std::string statusKey;
    std::map<const cr::GameObject*, cr::Color> switchTextColors;  // each switch caption's own colour
    double statusUntil = 0;
    bool warnedNoSave = false;
};

// The status line's key after a cloud read: read, nothing saved yet, not signed in, or failed.
std::string cloudStatusKey(GPGSManager::Status status, size_t bytes);

}  // namespace game
