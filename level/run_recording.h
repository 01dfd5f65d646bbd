#pragma once
// A recorded attempt: everything needed to run it again bit for bit through the same runtime. The level,
// the random seed, the time state it started in, the car's upgrade values, the length of every frame and
// the press and release of every on-screen control with the frame and physics step it came on, and the
// car's pose now and then for the ghost of the best run. Encoded as a small binary file with a checksum;
// a broken or foreign file is refused with a reason, never half-read. Files of the first format have no
// poses: they replay, but show no ghost.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/pose_track.h"
#include "platform/time_state.h"
#include "state/save.h"

namespace game {

enum class ControlEventKind : uint8_t {
    Press = 0,
    ReleaseWithClick = 1,  // a tap (a finger lifted over the button, a key, code)
    Release = 2,           // let go without a click (slid off)
};

struct ControlEvent {
    uint32_t frame = 0;  // applied before this frame of the run (0: the scene's first frame)
    uint32_t step = 0;   // physics steps of the run done when it came: a check on the replay
    uint32_t control = 0;  // index into RunRecording::controls
    ControlEventKind kind = ControlEventKind::Press;
};

// How the attempt ended, to tell a replay that went the same way from one that did not.
struct RunOutcome {
    std::string reason = "None";  // an end reason name; "None" when the player left before the end
    int32_t earned = 0;           // what the settlement paid (0 when it never ran)
    float progress = 0;           // the progress bar at the end
    float carX = 0, carY = 0;     // the car's last position
    float seconds = 0;            // scaled game time from the start to the end of the attempt
};

struct RunRecording {
    std::string version;  // the game version that recorded it
    std::string scene;    // "level_1_2"
    uint64_t seed = 0;
    int32_t level = 1;    // the record's level number
    int32_t carIndex = 0;
    std::array<float, kSlotCount> upgrades{};
    // The time state the scene started in (sequences and physics steps count from it).
    double time = 0, unscaledTime = 0;
    int64_t frameCount = 0;
    float timeScale = 1, fixedDeltaTime = cr::kNormalPhysicsStep;
    std::vector<uint16_t> frameUnits;  // each frame's unscaled length in kFrameUnitsPerSecond
    std::vector<std::string> controls;  // paths of the buttons used ("/Screen/Gas")
    std::vector<ControlEvent> events;   // in the order they came
    RunOutcome outcome;
    PoseTrack poses;  // the car's pose through the attempt (empty when not recorded)

    static constexpr double kFrameUnitsPerSecond = 6000;  // 1/60 s is exactly 100 units
    static double frameSeconds(uint16_t units) { return units / kFrameUnitsPerSecond; }
    uint32_t frames() const { return static_cast<uint32_t>(frameUnits.size()); }
};

std::string encodeRecording(const RunRecording& run);

struct DecodedRecording {
    std::optional<RunRecording> run;
    std::string error;  // why it was refused, when run is empty
    std::string poseError;  // why the run has no poses, when it is read but they are not ("was recorded …")
};
// `expectedVersion` empty: any version is read (for tools that only look).
DecodedRecording decodeRecording(const std::string& bytes, const std::string& expectedVersion);

// A better run: a finish beats no finish; then the shorter time to the finish, or the longer distance.
bool betterRun(const RunOutcome& candidate, const RunOutcome& best);

}  // namespace game
