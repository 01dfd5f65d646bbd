#pragma once
// The run recorder and player. Every attempt at a level is recorded as it is played: the scene, a fresh
// random seed, the time state it starts in, the car's upgrade values, each frame's length and each button
// press and release with its frame and physics step. When the attempt ends (or the player leaves it), the
// recording is encoded on the game thread (a few kilobytes, well under a millisecond) and handed to a
// background writer, which keeps it as the last run and, when it beats the level's best, as the best run.
// A queued recording replays from its scene's next load through the same runtime: the recorded seed and
// time state, the recorded car, the recorded frame lengths and the recorded button presses, with the
// player's hands off the controls and nothing stored.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "level/run_recording.h"

namespace cr {
class GameContext;
class Runtime;
class Scene;
}  // namespace cr

namespace game {

class AttemptTape {
public:
    static AttemptTape& of(cr::GameContext& game);
    // Hooks the recorder into the runtime: scene set-up, frame loop, buttons. Once per runtime.
    static void install(cr::Runtime& runtime);

    static std::filesystem::path folder(const cr::GameContext& game);  // <data>/runs
    static std::filesystem::path lastFile(const cr::GameContext& game);
    static std::filesystem::path bestFile(const cr::GameContext& game, const std::string& scene);
    // Reads a recording file of this game version; the error says why it was refused.
    static DecodedRecording readFile(const std::filesystem::path& file);
    // A frame's length as recorded: the nearest whole unit (0..65535) of RunRecording::kFrameUnitsPerSecond.
    static uint16_t frameUnits(double seconds);

    // Called by the level run.
    void attemptStarted(int carIndex, const std::array<float, kSlotCount>& upgrades, int32_t level);
    void attemptSettled(const std::string& reason, int32_t earned, float progress);

    // The next load of `run.scene` replays it.
    void queueReplay(RunRecording run);
    // Replays the attempt just recorded in this runtime; false when there is none.
    bool queueLastAttempt();
    bool replaying() const { return mode_ == Mode::Playing; }
    bool replayOver() const { return replayOver_; }
    // How the last replay ended, and whether that is how the recording ended.
    const std::optional<RunOutcome>& replayOutcome() const { return replayOutcome_; }
    bool replayMatched() const { return replayMatched_; }
    const RunRecording* lastRecorded() const { return lastRecorded_ ? &*lastRecorded_ : nullptr; }
    // Game seconds since the level scene now running began: the clock of the car's recorded poses.
    double attemptSeconds(const cr::GameContext& game) const;

    void flush(cr::GameContext& game);  // waits for pending writes (tests, quitting)

private:
    enum class Mode { Idle, Recording, Playing };
    void onSceneSetup(cr::Runtime& runtime, cr::Scene& scene);
    void afterFrame(cr::Runtime& runtime);
    std::optional<double> beforeFrame(cr::Runtime& runtime);
    void onButton(cr::Runtime& runtime, const std::string& path, ControlEventKind kind);
    RunOutcome currentOutcome(cr::Runtime& runtime) const;
    void finishRecording(cr::Runtime& runtime, bool ended);
    void finishReplay(cr::Runtime& runtime);
    void startTime(cr::Runtime& runtime, RunRecording& run);

    Mode mode_ = Mode::Idle;
    const cr::Scene* scene_ = nullptr;  // the scene recorded or played (compared, never used)
    RunRecording run_;                // being recorded or played
    std::map<std::string, uint32_t> controlIndex_;
    uint32_t frame_ = 0;              // frames of the run done
    double attemptStart_ = 0;         // game time the level scene began at
    PoseSampler poses_;
    bool posesBegun_ = false;
    size_t nextEvent_ = 0;            // replay: the next recorded event
    long stepBase_ = 0;               // physics steps before the run began
    bool settled_ = false;            // the settlement of this attempt has run
    RunOutcome settledOutcome_;
    std::optional<RunRecording> pending_;      // replay queued for the next load of its scene
    std::optional<RunRecording> lastRecorded_;  // the last finished recording, for Watch
    bool replayOver_ = false, replayMatched_ = false, diverged_ = false, writesPosted_ = false;
    std::optional<RunOutcome> replayOutcome_;
};

}  // namespace game
