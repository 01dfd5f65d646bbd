/*
 * Turns a level attempt into a recording and plays one back, as a small state machine (Idle,
 * Recording, Playing) driven by the hooks that install() sets. Scene set-up picks the mode and
 * resets the counters, beforeFrame feeds a replay its button events and frame length, and
 * afterFrame counts the frame and closes the run. Both directions share run_ and frame_: an event
 * is stored under the number of frames already done and is replayed before the frame of that same
 * number. attemptSettled only leaves a result and a flag, so the frame in which it is called still
 * gets into the recording.
 */
#include "level/attempt_tape.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "level/names.h"
#include "platform/background_writer.h"
#include "platform/file_text.h"
#include "platform/frame_feed.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "state/game_version.h"
#include "state/level_table.h"
#include "state/replay_setup.h"

namespace game {
namespace {

constexpr size_t kMaxRecordingBytes = 8u << 20;

// Compares the bits, not the values: a NaN matches the same NaN, while 0.0 and -0.0 differ. A
// replay therefore has to reproduce the recorded outcome to the last bit.
bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameOutcome(const RunOutcome& a, const RunOutcome& b) {
    return a.reason == b.reason && a.earned == b.earned && sameFloat(a.progress, b.progress) &&
           sameFloat(a.carX, b.carX) && sameFloat(a.carY, b.carY) && sameFloat(a.seconds, b.seconds);
}

std::string describe(const RunOutcome& o) {
    return o.reason + ", earned " + std::to_string(o.earned) + ", car at (" + std::to_string(o.carX) + ", " +
           std::to_string(o.carY) + ") after " + std::to_string(o.seconds) + " s";
}

ControlEventKind kindOf(cr::ButtonEvents::Kind kind) {
    switch (kind) {
        case cr::ButtonEvents::Kind::Press: return ControlEventKind::Press;
        case cr::ButtonEvents::Kind::ReleaseWithClick: return ControlEventKind::ReleaseWithClick;
        case cr::ButtonEvents::Kind::Release: break;
    }
    return ControlEventKind::Release;
}

}  // namespace

uint16_t AttemptTape::frameUnits(double seconds) {
    const double units = seconds * RunRecording::kFrameUnitsPerSecond;
    // The clamp has to come before the cast, because converting a double outside the range of
    // uint16_t is undefined. A negative length becomes 0, and a frame longer than 65535 units is
    // stored as 65535.
    const double clamped = units > 0 ? std::min(units, 65535.0) : 0.0;  // not a number counts as 0
    return static_cast<uint16_t>(cr::roundedHalfAway(clamped));
}

AttemptTape& AttemptTape::of(cr::GameContext& game) { return game.shared<AttemptTape>(); }

void AttemptTape::install(cr::Runtime& runtime) {
    cr::Runtime* rt = &runtime;
    runtime.addSceneSetup([rt](cr::Scene& scene) { of(*rt).onSceneSetup(*rt, scene); });
    runtime.addFrameListener([rt] { of(*rt).afterFrame(*rt); });
    runtime.shared<cr::FrameFeed>().beforeFrame = [](cr::Runtime& r) { return of(r).beforeFrame(r); };
    runtime.shared<cr::ButtonEvents>().listener = [rt](const cr::Button& b, cr::ButtonEvents::Kind kind) {
        auto& tape = of(*rt);
        // The mode test also keeps run_.events unchanged during a replay, while beforeFrame holds
        // a reference into it. After the settlement no more events are added.
        if (tape.mode_ == Mode::Recording && !tape.settled_) tape.onButton(*rt, b.object().path(), kindOf(kind));
    };
}

std::filesystem::path AttemptTape::folder(const cr::GameContext& game) { return game.dataDir() / "runs"; }
std::filesystem::path AttemptTape::lastFile(const cr::GameContext& game) { return folder(game) / "last.crrun"; }
std::filesystem::path AttemptTape::bestFile(const cr::GameContext& game, const std::string& scene) {
    return folder(game) / (scene + ".best.crrun");
}

DecodedRecording AttemptTape::readFile(const std::filesystem::path& file) {
    const cr::FileText text = cr::readRegularFile(file, kMaxRecordingBytes);
    if (!text.text) return {std::nullopt, "cannot be read (" + text.error + ")", {}};
    return decodeRecording(*text.text, kGameVersion);
}

void AttemptTape::startTime(cr::Runtime& runtime, RunRecording& run) {
    auto& t = runtime.time();
    run.time = t.time;
    run.unscaledTime = t.unscaledTime;
    run.frameCount = t.frameCount;
    run.timeScale = t.timeScale;
    run.fixedDeltaTime = t.fixedDeltaTime;
}

void AttemptTape::onSceneSetup(cr::Runtime& runtime, cr::Scene& scene) {
    // Must run before the resets below: the outcome is built from run_ and settled_ of the attempt
    // that is being left.
    if (mode_ == Mode::Recording) finishRecording(runtime, false);  // left before its end
    mode_ = Mode::Idle;
    auto& setup = runtime.shared<ReplaySetup>();
    // Cleared before any return below, so a scene that is not a level starts without a replay
    // set-up and with the player's controls unlocked.
    setup = ReplaySetup{};
    runtime.shared<cr::ButtonEvents>().playerLocked = false;
    controlIndex_.clear();
    frame_ = 0;
    nextEvent_ = 0;
    settled_ = false;
    // Step numbers are stored relative to this base, which makes a recording and its replay
    // comparable although the runtime's own count differs. With a base of 500, an event at count
    // 512 is step 12.
    stepBase_ = runtime.time().fixedStepCount;
    // A queued replay lasts only until another scene loads. The test stands before the level table
    // look-up so that loading a scene that is not a level drops it too.
    if (pending_ && pending_->scene != scene.name()) pending_.reset();
    if (!levelTable(runtime).byScene(scene.name())) return;
    scene_ = &scene;

    if (pending_) {
        run_ = std::move(*pending_);
        // An optional that has been moved from still holds a value, so without the reset the next
        // load would start a replay of an emptied recording.
        pending_.reset();
        mode_ = Mode::Playing;
        replayOver_ = replayMatched_ = diverged_ = false;
        replayOutcome_.reset();
        auto& t = runtime.time();  // the time state the run started in: waits end on the same frames
        t.time = run_.time;
        t.unscaledTime = run_.unscaledTime;
        t.frameCount = static_cast<long>(run_.frameCount);
        t.timeScale = run_.timeScale;
        t.fixedDeltaTime = run_.fixedDeltaTime;
        runtime.random().seed(run_.seed);
        setup = ReplaySetup{true, run_.carIndex, run_.upgrades, run_.level};
        runtime.shared<cr::ButtonEvents>().playerLocked = true;
        runtime.log().write("replay: " + run_.scene + ", " + std::to_string(run_.frames()) + " frames");
        // Taken after the clock was set back, so attemptSeconds gives the same values as in the
        // recorded run.
        attemptStart_ = t.time;
        return;
    }
    run_ = RunRecording{};
    run_.version = kGameVersion;
    run_.scene = scene.name();
    // A fresh seed for every attempt, drawn from the game's random numbers (so --seed still fixes it).
    auto& random = runtime.random();
    // One draw fills the upper half and the other is combined into the lower half: draws of 1 and
    // 5 give 4294967301.
    run_.seed = (static_cast<uint64_t>(random.range(0, INT_MAX)) << 32) ^ static_cast<uint64_t>(random.range(0, INT_MAX));
    // Seeding at set-up, as the replay branch does, makes later draws in both runs come from the
    // same sequence.
    random.seed(run_.seed);
    startTime(runtime, run_);
    attemptStart_ = run_.time;
    posesBegun_ = false;
    mode_ = Mode::Recording;
}

double AttemptTape::attemptSeconds(const cr::GameContext& game) const {
    return game.time().time - attemptStart_;
}

void AttemptTape::attemptStarted(int carIndex, const std::array<float, kSlotCount>& upgrades, int32_t level) {
    // A replay keeps the car, upgrades and level that came with its recording.
    if (mode_ != Mode::Recording) return;
    run_.carIndex = carIndex;
    run_.upgrades = upgrades;
    run_.level = level;
}

void AttemptTape::attemptSettled(const std::string& reason, int32_t earned, float progress) {
    // The first settlement counts and later ones are ignored. It is accepted while playing too,
    // since the replay's reason, earnings and progress are compared with the recorded ones.
    if (mode_ == Mode::Idle || settled_) return;
    settled_ = true;
    settledOutcome_.reason = reason;
    settledOutcome_.earned = earned;
    settledOutcome_.progress = progress;
}

void AttemptTape::onButton(cr::Runtime& runtime, const std::string& path, ControlEventKind kind) {
    // The size of controls before the push is the index of a new path. The first button used gets
    // 0, a second one gets 1, and pressing the first again reuses 0 without adding to the list.
    auto [it, added] = controlIndex_.try_emplace(path, static_cast<uint32_t>(run_.controls.size()));
    if (added) run_.controls.push_back(path);
    run_.events.push_back(
        {frame_, static_cast<uint32_t>(runtime.time().fixedStepCount - stepBase_), it->second, kind});
}

std::optional<double> AttemptTape::beforeFrame(cr::Runtime& runtime) {
    // No value means that there is no recorded length for the coming frame. The frame count is
    // tested here, before frame_ is used as an index below.
    if (mode_ != Mode::Playing || replayOver_ || frame_ >= run_.frames()) return std::nullopt;
    cr::Scene* scene = runtime.activeScene();
    const auto steps = static_cast<uint32_t>(runtime.time().fixedStepCount - stepBase_);
    // A single cursor walks the events, so they must be in frame order: one whose frame has
    // already passed would hold up all that follow it.
    while (nextEvent_ < run_.events.size() && run_.events[nextEvent_].frame == frame_) {
        const ControlEvent& e = run_.events[nextEvent_++];
        // Only the first divergence is logged. The replay carries on after it, but can no longer
        // count as matched.
        if (e.step != steps && !diverged_) {
            diverged_ = true;
            runtime.log().write("replay: frame " + std::to_string(frame_) + " came after " + std::to_string(steps) +
                                " physics steps, the recording after " + std::to_string(e.step));
        }
        cr::GameObject* o = scene ? scene->findPath(run_.controls[e.control], nullptr) : nullptr;
        cr::Button* b = o ? o->getComponent<cr::Button>() : nullptr;
        if (!b) {
            if (!diverged_) runtime.log().write("replay: no button " + run_.controls[e.control] + " in the scene");
            diverged_ = true;
            continue;
        }
        switch (e.kind) {
            case ControlEventKind::Press: b->press(); break;
            case ControlEventKind::ReleaseWithClick: b->release(); break;
            case ControlEventKind::Release: b->letGo(); break;
        }
        // Tested after every event, because the remaining ones would otherwise be looked up in a
        // scene that is no longer active.
        if (runtime.activeScene() != scene) return std::nullopt;  // a button left the scene
    }
    return RunRecording::frameSeconds(run_.frameUnits[frame_]);
}

void AttemptTape::afterFrame(cr::Runtime& runtime) {
    // Comes before the recording branch, so no frame of another scene is added to the run. The run
    // is dropped here without being written.
    if (mode_ != Mode::Idle && runtime.activeScene() != scene_) {  // the level could not be loaded after all
        mode_ = Mode::Idle;
        runtime.shared<ReplaySetup>() = ReplaySetup{};
        runtime.shared<cr::ButtonEvents>().playerLocked = false;
    }
    if (writesPosted_ && runtime.time().frameCount % 30 == 0)  // what the writer had to say, now and then
        for (auto& m : runtime.shared<cr::BackgroundWriter>().takeMessages()) runtime.log().write(m);
    if (mode_ == Mode::Recording) {
        // The unscaled length is recorded, so frames in a pause or in slow motion keep their real
        // duration.
        run_.frameUnits.push_back(frameUnits(runtime.time().unscaledDeltaTime));
        ++frame_;
        // The sampler starts after the first frame, not at scene set-up, and is given null when
        // the scene has no car.
        if (!posesBegun_) {
            posesBegun_ = true;
            cr::Scene* scene = runtime.activeScene();
            poses_.begin(scene ? scene->findWithTag(tags::kCar) : nullptr, run_.poses);
        }
        poses_.frame(attemptSeconds(runtime), run_.poses);
        // Closing comes last, after this frame's length and pose have been added.
        if (settled_) finishRecording(runtime, true);
    } else if (mode_ == Mode::Playing && !replayOver_) {
        if (++frame_ >= run_.frames()) finishReplay(runtime);
    }
}

RunOutcome AttemptTape::currentOutcome(cr::Runtime& runtime) const {
    RunOutcome o;
    if (settled_) o = settledOutcome_;
    // Position and time are read at the moment of the call, whether settled or not. Without a
    // settlement the reason, earnings and progress keep their defaults.
    if (cr::Scene* scene = runtime.activeScene())
        if (cr::GameObject* car = scene->findWithTag(tags::kCar)) {
            o.carX = car->position().x;
            o.carY = car->position().y;
        }
    o.seconds = static_cast<float>(runtime.time().time - run_.time);
    return o;
}

void AttemptTape::finishRecording(cr::Runtime& runtime, bool ended) {
    mode_ = Mode::Idle;
    // A run without frames writes nothing and leaves the last recording as it was.
    if (run_.frames() == 0) return;
    if (posesBegun_) poses_.frame(attemptSeconds(runtime), run_.poses, true);  // where the car came to rest
    run_.outcome = currentOutcome(runtime);
    if (!ended) run_.outcome.reason = "None";
    std::string bytes = encodeRecording(run_);
    const auto last = lastFile(runtime), best = bestFile(runtime, run_.scene);
    // Bytes, paths and outcome are all taken before run_ is moved away. The background job works
    // on its own copies and touches neither the tape nor the runtime.
    const RunOutcome outcome = run_.outcome;
    // Only a run that reached its end can be watched again; an abandoned one leaves the earlier
    // recording in place.
    if (ended) lastRecorded_ = std::move(run_);
    writesPosted_ = true;
    runtime.shared<cr::BackgroundWriter>().post([bytes = std::move(bytes), last, best, outcome, ended]() -> std::string {
        std::string error = cr::writeFileAtomically(last, bytes);
        // An abandoned run replaces the last file but never competes for the best. An empty string
        // reports success.
        if (!ended) return error.empty() ? error : "error: the last run is not kept: " + error;
        // The level's best run stays unless this one beats it; a best that cannot be read is replaced.
        const DecodedRecording kept = readFile(best);
        // A failed write of the last file does not stop this step; the messages of both failures
        // are joined.
        if (!kept.run || betterRun(outcome, kept.run->outcome)) {
            const std::string bestError = cr::writeFileAtomically(best, bytes);
            if (!bestError.empty()) error += (error.empty() ? "" : "; ") + bestError;
        }
        return error.empty() ? error : "error: a run recording is not kept: " + error;
    });
}

void AttemptTape::finishReplay(cr::Runtime& runtime) {
    // mode_ stays Playing until the next scene set-up, so replaying() remains true while
    // replayOver() tells that the recorded frames are used up.
    replayOver_ = true;
    runtime.shared<cr::ButtonEvents>().playerLocked = false;
    replayOutcome_ = currentOutcome(runtime);
    // A step mismatch or a missing button fails the match even if the outcome is identical.
    replayMatched_ = !diverged_ && sameOutcome(*replayOutcome_, run_.outcome);
    if (replayMatched_)
        runtime.log().write("replay: ended as recorded: " + describe(*replayOutcome_));
    else
        runtime.log().write("replay: went another way: " + describe(*replayOutcome_) + "; recorded " +
                            describe(run_.outcome));
}

void AttemptTape::queueReplay(RunRecording run) { pending_ = std::move(run); }

bool AttemptTape::queueLastAttempt() {
    if (!lastRecorded_) return false;
    // Copied rather than moved, so the same attempt can be watched more than once.
    pending_ = *lastRecorded_;
    return true;
}

void AttemptTape::flush(cr::GameContext& runtime) {
    auto& writer = runtime.shared<cr::BackgroundWriter>();
    // Draining first lets the messages of the last writes be collected below.
    writer.drain();
    for (auto& m : writer.takeMessages()) runtime.log().write(m);
}

}  // namespace game
