#pragma once
// LevelUI: the level run. Plays the level music, shows the car's progress towards the finish, watches for
// the end of the attempt (a finish, an empty tank, a wrecked car) and runs the end-of-level settlement once.
// Also carries the pause panel's handlers and the end panel's way back to the garage, and puts the track
// aids out: the ghost of the best run on a level finished before, the best-distance marker on one not.
#include <memory>
#include <vector>

#include "level/attempt_watch.h"
#include "level/best_run_ghost.h"
#include "level/end_reason.h"
#include "platform/assets.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/component_cache.h"
#include "platform/ref.h"
#include "state/level_table.h"

namespace cr {
class Slider;
class RigidBody;
struct WorldDecal;
}  // namespace cr

namespace cr {
class Registry;
}

namespace game {

class PlayerMove;

class LevelUI : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    // --- set in the scene ---
    cr::ObjectRef PathX;             // the progress bar (a slider 0..1)
    cr::ObjectRef MenuPause;         // the pause panel
    cr::ObjectRef EndMenu;           // the end panel
    cr::ObjectRef EndMenuMoney;      // its money label
    cr::ObjectRef TextGarageResume;  // its button's caption
    cr::ObjectRef TextInfoEnd;       // its headline
    cr::ObjectRef TextReason;        // below the headline: why the attempt ended
    cr::ObjectRef TextRecord;        // above the buttons: a new record of this level, if any
    std::vector<cr::AudioClipName> musicAudio;  // entry 0 is never chosen
    cr::MixerGroupName MusicGroup;
    bool EndLevel = false;  // set by the car when it enters the finish trigger

    void Pause();
    void Resume();
    void Restar();
    void Garage();
    void EndGarage();
    void Watch();  // the end panel: replay the attempt just ended
    cr::Sequence End(bool check);

    void onStart() override;
    void onFrame() override;

    // --- what the code fills itself, read only (the same values are in reports) ---
    bool ended() const { return end; }               // its end is decided (or there is nothing to watch)
    EndReason endReason() const { return reason; }   // None while it runs
    float startX() const { return CarX; }            // the car's x at the start
    float fullBarX() const { return EndOfLevelX; }   // the car's x at a full bar: the finish, less its margin
    float baseReward() const { return money; }       // the level's, paid in full at a full bar
    const cr::Ref<cr::AudioSource>& musicSource() const { return music; }  // made at start-up

    // The track aids put out (null: none on this level, switched off, or not yet put out).
    const BestRunGhost* ghost() const { return ghost_.get(); }
    const cr::WorldDecal* bestMarker() const { return marker_.get(); }

private:
    // --- state the code fills itself (reported, not set from data) ---
    cr::ObjectRef Car, EndOfLevel, Cam;
    float CarX = 0, CarXX = 0, EndOfLevelX = 0;
    float time = 0;  // time scale saved by Pause; 0 before the first pause
    bool paused = false;  // between Pause and Resume
    bool end = false;
    float money = 0;  // the level's base reward
    double startedAt = 0;      // game time when the attempt began
    float attemptSeconds = 0;  // game time from the start to the end of the attempt, once decided
    cr::Ref<cr::AudioSource> music;
    EndReason reason = EndReason::None;  // why the attempt ended, set when its end is decided
    AttemptWatch watch;  // decides when the attempt is over

    std::unique_ptr<BestRunGhost> ghost_;
    std::shared_ptr<cr::WorldDecal> marker_;
    bool aidsPlaced_ = false;
    void placeTrackAids();

    // Found once, not every frame.
    mutable cr::ComponentCache<cr::Slider> bar_;
    cr::ComponentCache<PlayerMove> carMove_;
    cr::ComponentCache<cr::RigidBody> carBody_;

    void startMusic();
    float progressBarValue() const;
    void leaveLevel(const std::string& scene);
};

// The end panel's line under the headline for why the attempt ended; empty while it runs.
std::string reasonText(cr::GameContext& runtime, EndReason reason);
// The end panel's record line: a quicker finish or a longer distance than before; empty without news.
std::string recordText(cr::GameContext& runtime, bool newTime, bool newDistance, float seconds, float progress);
const char* endReasonName(EndReason reason);  // "Finish", "OutOfFuel", … ("None" while it runs)
// Base reward of a level scene in the table; 0 for scenes without a row.
float baseRewardFor(const LevelTable& table, const std::string& sceneName);
// Finishing `sceneName` at `level` raises it by one when the scene's row allows it.
int raisedLevel(const LevelTable& table, const std::string& sceneName, int level);
// earned = progress × reward in single precision, rounded to the nearest integer with halves to even.
int32_t earnedMoney(float progress, float reward);

}  // namespace game
