/*
 * Runs a level attempt from its start to the end panel. onStart fixes the start point, the reward
 * and the clock; onFrame moves the ghost and the progress bar and hands AttemptWatch a reading;
 * its first decision starts End(), which waits, pays, updates the records, fills the panel and
 * settles the tape. The flag `end` separates the two: once it is set, onFrame asks for no further
 * decision, so an attempt is settled once. The bar's value is the progress that the pay, the
 * records and the tape all use.
 */
#include "level/level_ui.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/object.h"
#include "platform/game_context.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/ui/slider.h"
#include "platform/ui/graphics.h"
#include "platform/ui/text_table.h"
#include "level/attempt_tape.h"
#include "level/best_distance_marker.h"
#include "platform/render/world_decal.h"
#include "services/ads_video.h"
#include "level/names.h"
#include "state/level_records.h"
#include "state/level_table.h"
#include "state/money.h"
#include "state/replay_setup.h"
#include "state/save_load.h"
#include "state/track_aids.h"
#include "ui/ui_sounds.h"
#include "vehicle/player_move.h"
#include "platform/registry.h"

namespace game {
namespace {

constexpr double kEndWaitSeconds = 3;
constexpr float kFinishMargin = 8;  // the bar is full this far before the finish marker

void setLabel(const cr::ObjectRef& object, const std::string& text) {
    if (auto* label = object ? object->getComponentInChildren<cr::Text>() : nullptr) label->setText(text);
}

}  // namespace

float baseRewardFor(const LevelTable& table, const std::string& sceneName) {
    const LevelRow* row = table.byScene(sceneName);
    return row ? row->reward : 0;
}

int raisedLevel(const LevelTable& table, const std::string& sceneName, int level) {
    const LevelRow* row = table.byScene(sceneName);
    // With raiseUpTo at 3, level 3 becomes 4, but level 4 stays 4, so finishing an early level
    // again raises nothing. A scene without a row leaves the level alone.
    return row && level <= row->raiseUpTo ? level + 1 : level;
}

// These names are data as well as text: they complete the "end.reason." keys and are stored in
// recordings, where placeTrackAids compares them. Renaming one would stop older recordings from
// being recognised as finished.
const char* endReasonName(EndReason reason) {
    switch (reason) {
        case EndReason::Finish: return "Finish";
        case EndReason::OutOfFuel: return "OutOfFuel";
        case EndReason::Wrecked: return "Wrecked";
        case EndReason::Stuck: return "Stuck";
        case EndReason::None: break;
    }
    return "None";
}

std::string reasonText(cr::GameContext& runtime, EndReason reason) {
    if (reason == EndReason::None) return {};
    return cr::localText(runtime, std::string("end.reason.") + endReasonName(reason));
}

std::string recordText(cr::GameContext& runtime, bool newTime, bool newDistance, float seconds, float progress) {
    char number[32];
    // Only one record is announced, and a new time goes before a new distance.
    if (newTime) {
        std::snprintf(number, sizeof number, "%.1f", seconds);
        return cr::localText(runtime, "end.record.time", {{"seconds", number}});
    }
    if (!newDistance) return {};
    // Rounded down, so 0.999 shows 99 and only full progress shows 100.
    std::snprintf(number, sizeof number, "%d", static_cast<int>(std::floor(std::clamp(progress, 0.0f, 1.0f) * 100)));
    return cr::localText(runtime, "end.record.distance", {{"percent", number}});
}

int32_t earnedMoney(float progress, float reward) {
    // 0.5 of a reward of 5 is 2.5 and pays 2, while 0.5 of 7 is 3.5 and pays 4.
    const float earned = std::nearbyint(progress * reward);  // the default rounding mode sends halves to even
    // Written as a negated comparison so that a NaN, which fails every comparison, also gives 0.
    // Both limits are tested before the cast, which is undefined for values outside int32_t.
    if (!(earned > static_cast<float>(std::numeric_limits<int32_t>::min()))) return 0;
    if (earned >= static_cast<float>(kMoneyCap)) return kMoneyCap;
    return static_cast<int32_t>(earned);
}

void LevelUI::onStart() {
    startMusic();
    auto& scene = this->scene();
    cr::GameObject* car = scene.findWithTag(tags::kCar);
    cr::GameObject* finish = scene.findWithTag(tags::kFinish);
    cr::GameObject* camera = scene.findWithTag(tags::kMainCamera);
    if (!car || !finish || !camera) {
        runtime().log().write("error: a level needs objects tagged \"Car\", \"End of level\" and \"MainCamera\"");
        end = true;  // nothing to watch: never start a settlement
        return;
    }
    Car = car->ref();
    EndOfLevel = finish->ref();
    CarX = car->position().x;
    // A finish marker at x = 108 gives a full bar at x = 100.
    EndOfLevelX = finish->position().x - kFinishMargin;
    Cam = camera->ref();
    watch.start(CarX);
    startedAt = runtime().time().time;
    money = baseRewardFor(levelTable(runtime()), scene.name());
    // Without a save store or a table row the tape is told nothing, and the recording keeps its
    // default car values.
    if (auto* store = camera->getComponent<SaveLoad>())
        if (const LevelRow* row = levelTable(runtime()).byScene(scene.name()))
            AttemptTape::of(runtime()).attemptStarted(row->car, store->car[row->car], store->json.level);
}

void LevelUI::startMusic() {
    auto* source = object().addComponent<cr::AudioSource>();
    music = object().refTo(source);
    const int n = static_cast<int>(musicAudio.size());
    if (n < 2) {
        runtime().log().write("error: a level needs at least two music clips; it stays silent");
        return;
    }
    // The draw starts at 1, so clip 0 is never chosen and two clips are the minimum. It uses the
    // game's shared random numbers, so adding or removing a draw here shifts all later ones, also
    // for existing recordings.
    const int i = runtime().random().range(1, n);
    source->setClip(musicAudio[i]);
    source->playOnStart = true;
    source->setLoop(true);
    source->setOutputGroup(MusicGroup);
    source->play();
}

float LevelUI::progressBarValue() const {
    // A missing bar reads as 0, which then means no pay and no progress.
    cr::GameObject* barObject = PathX.get();
    auto* bar = barObject ? bar_.on(*barObject) : nullptr;
    return bar ? bar->getValue() : 0;
}

// Put out on the first frame, when the car shows what it carries (its armour, its gun).
void LevelUI::placeTrackAids() {
    // Set before anything can return, so the best run's file is read at most once per level and
    // not on every frame.
    aidsPlaced_ = true;
    cr::GameContext& rt = runtime();
    const bool ghostOn = trackAidOn(rt.prefs(), TrackAid::Ghost);
    const bool markerOn = trackAidOn(rt.prefs(), TrackAid::BestMarker);
    if (!ghostOn && !markerOn) return;  // neither is wanted: no run file to read at the level's start
    const std::string& name = scene().name();
    const DecodedRecording best = AttemptTape::readFile(AttemptTape::bestFile(rt, name));
    const bool bestFinished = best.run && best.run->outcome.reason == endReasonName(EndReason::Finish);
    const LevelRecords records = LevelRecords::load(rt.prefs(), rt.log());
    const LevelRecord* record = records.find(name);
    // Either source is enough to call the level finished, so the ghost is still considered when
    // the best file is unusable, and the log then says why there is none. A finished level never
    // gets the marker.
    if (bestFinished || (record && record->finishes > 0)) {
        if (!ghostOn) return;
        if (!best.run)
            rt.log().write("ghost: none on " + name + ": its best run is not usable: " + best.error);
        else if (!best.poseError.empty())
            rt.log().write("ghost: none on " + name + ": its best run " + best.poseError);
        else
            ghost_ = BestRunGhost::make(*Car, best.run->poses, rt.log());
        return;
    }
    // Reverses the progress formula in onFrame: with a start of 10, an end of 110 and a best of
    // 0.4, the post stands at x = 50.
    if (record && record->bestProgress > 0 && markerOn)
        marker_ = placeBestMarker(scene(), CarX + std::min(record->bestProgress, 1.0f) * (EndOfLevelX - CarX),
                                  Car->position().y);
}

void LevelUI::onFrame() {
    cr::GameObject* carObject = Car.get();  // followed once: nothing below destroys the car
    if (!carObject) return;
    if (!aidsPlaced_) placeTrackAids();
    if (ghost_) ghost_->show(AttemptTape::of(runtime()).attemptSeconds(runtime()));
    CarXX = carObject->position().x;
    const float progress = (CarXX - CarX) / (EndOfLevelX - CarX);
    // The bar only moves forward, so rolling back does not reduce what the attempt earns.
    if (cr::GameObject* barObject = PathX.get())
        if (auto* bar = bar_.on(*barObject); bar && bar->getValue() < progress) bar->setValue(progress);

    // The ghost and the bar are updated above this gate, so ground gained during the wait in End()
    // still counts towards the pay.
    if (end) return;
    auto* car = carMove_.on(*carObject);
    if (!car) return;
    CarReading reading;
    reading.x = CarXX;
    reading.rotation = carObject->rotation();
    auto* body = carBody_.on(*carObject);
    // A car without a body reads as standing still, which counts as rest once it is dry.
    reading.speed = body ? body->velocity().length() : 0;
    reading.dry = car->Fuel <= 0 && car->TurboFuel <= 0;
    reading.broken = car->car_broken;  // a wreck wins over a finish in the same frame
    reading.finished = EndLevel;
    const EndReason decided = watch.step(runtime().time().deltaTime, reading);
    if (decided == EndReason::None) return;
    // The reason and the time are stored before End() starts, because it reads them after its
    // wait. The attempt's time therefore leaves the wait out.
    reason = decided;
    attemptSeconds = static_cast<float>(runtime().time().time - startedAt);
    startSequence(End(decided == EndReason::Finish));
}

// Pays and closes the attempt; `check` is true for a finish. `end` is set ahead of the wait, so
// the frames that pass meanwhile cannot start a second settlement.
cr::Sequence LevelUI::End(bool check) {
    end = true;
    co_await cr::WaitSeconds{kEndWaitSeconds};

    SaveLoad* store = Cam ? Cam->getComponent<SaveLoad>() : nullptr;
    // Leaving here also skips attemptSettled, so the tape treats the run as one left before its
    // end.
    if (!store) {
        runtime().log().write("error: the level's camera object has no save store; nothing is paid");
        co_return;
    }
    Save& record = store->json;
    const int32_t earned = earnedMoney(progressBarValue(), money);
    record.money = paid(record.money, earned);
    setLabel(EndMenuMoney, cr::localText(runtime(), "end.money",
                                         {{"money", std::to_string(earnedMoney(progressBarValue(), money))}}));
    setLabel(TextReason, reasonText(runtime(), reason));
    // The level's records, beside the progress record; a replay adds nothing to them.
    if (!runtime().shared<ReplaySetup>().active) {
        auto& prefs = runtime().prefs();
        LevelRecords records = LevelRecords::load(prefs, runtime().log());
        // add() reports what is new compared with the records loaded just above, and that decides
        // which record text is shown.
        const RecordNews news = records.add(scene().name(), progressBarValue(), check, attemptSeconds);
        records.store(prefs);
        setLabel(TextRecord, recordText(runtime(), news.time, news.distance, attemptSeconds, progressBarValue()));
    }
    store->SaveGame();
    if (EndMenu) EndMenu->setActive(true);

    // A replay shows no advert: it is not an attempt of the player's.
    auto* ads = runtime().shared<ReplaySetup>().active ? nullptr : Cam->getComponent<AdsVideo>();
    if (check) {
        setLabel(TextGarageResume, cr::localText(runtime(), "end.continue"));
        setLabel(TextInfoEnd, cr::localText(runtime(), "end.finished"));
        const LevelTable& table = levelTable(runtime());
        // The order of the table matters: its last row is the end of the campaign, and its text
        // replaces the label set above.
        if (!table.levels.empty() && table.levels.back().scene == scene().name())  // the last level
            setLabel(TextInfoEnd, cr::localText(runtime(), "campaign.complete"));
        // The old level is kept to choose the sound: the unlock sound plays only if this finish
        // really raised the level.
        const int before = record.level;
        record.level = raisedLevel(table, scene().name(), record.level);
        UiSounds::play(Cam.get(), record.level > before ? &UiSounds::Unlock : &UiSounds::EndPanel);
        if (ads) ads->GameOver();
        record.ads = 0;
    } else {
        setLabel(TextGarageResume, cr::localText(runtime(), "end.garage"));
        setLabel(TextInfoEnd, cr::localText(runtime(), "end.failed"));
        UiSounds::play(Cam.get(), &UiSounds::EndPanel);
        // A stored count may be anything: 2 or more offers the advert, and the count never runs past 2.
        if (record.ads >= 2) {
            if (ads) ads->GameOver();
            record.ads = 0;
        } else {
            // Counting from 0, two failed attempts bring the count to 1 and then 2, and the third
            // offers the advert and starts again at 0. A stored -5 is treated as 0 and becomes 1.
            record.ads = std::max(record.ads, 0) + 1;
        }
    }
    // The level and the advert count changed after the first save, so they need this second one.
    store->SaveGame();
    // Comes last because it lets the tape close the run at the end of a frame, with the final
    // reason, pay and progress.
    AttemptTape::of(runtime()).attemptSettled(endReasonName(reason), earned, progressBarValue());
}

void LevelUI::Pause() {
    if (paused) return;  // a second pause would save the frozen time scale as the one to go back to
    paused = true;
    time = runtime().time().timeScale;
    // With game time stopped, AttemptWatch gets steps of 0 and none of its clocks advance.
    runtime().setTimeScale(0);
    if (MenuPause) MenuPause->setActive(true);
}

void LevelUI::Resume() {
    // Without a pause to end, `time` holds no current value, and restoring it would overwrite the
    // running time scale.
    if (!paused) return;
    paused = false;
    runtime().setTimeScale(time);
    if (MenuPause) MenuPause->setActive(false);
}

// Slow motion never follows the player out of a level: every way out brings normal time back.
void LevelUI::leaveLevel(const std::string& scene) {
    // This also lifts a pause, since Resume() is not called on the way out.
    runtime().setTimeScale(1);
    runtime().setPhysicsStep(cr::kNormalPhysicsStep);
    runtime().requestLoad(scene);
}

void LevelUI::Restar() { leaveLevel(scene().name()); }
void LevelUI::Garage() { leaveLevel(scenes::kGarage); }
void LevelUI::EndGarage() { leaveLevel(scenes::kGarage); }

// The attempt just ended, again: the same level replays it from the recording.
void LevelUI::Watch() {
    // The recording has to be queued before the load is requested, because the tape picks it up
    // when the scene is set up.
    if (!AttemptTape::of(runtime()).queueLastAttempt()) {
        runtime().log().write("replay: no recorded attempt to watch");
        return;
    }
    leaveLevel(scene().name());
}

// Values that the level works out for itself are registered as read-only. `reason` goes out as its
// name instead of the enum, with a null setter so that it cannot be written.
void LevelUI::describe(cr::Registry& registry) {
    registry.add<LevelUI>("LevelUI")
        .field("PathX", &LevelUI::PathX)
        .field("MenuPause", &LevelUI::MenuPause)
        .field("EndMenu", &LevelUI::EndMenu)
        .field("EndMenuMoney", &LevelUI::EndMenuMoney)
        .field("TextGarageResume", &LevelUI::TextGarageResume)
        .field("TextInfoEnd", &LevelUI::TextInfoEnd)
        .field("TextReason", &LevelUI::TextReason)
        .field("TextRecord", &LevelUI::TextRecord)
        .field("musicAudio", &LevelUI::musicAudio)
        .field("MusicGroup", &LevelUI::MusicGroup)
        .field("EndLevel", &LevelUI::EndLevel)
        .readOnly("Car", &LevelUI::Car)
        .readOnly("EndOfLevel", &LevelUI::EndOfLevel)
        .readOnly("Cam", &LevelUI::Cam)
        .readOnly("CarX", &LevelUI::CarX)
        .readOnly("CarXX", &LevelUI::CarXX)
        .readOnly("EndOfLevelX", &LevelUI::EndOfLevelX)
        .readOnly("time", &LevelUI::time)
        .readOnly("end", &LevelUI::end)
        .property<std::string>("reason", [](const LevelUI& l) { return std::string(endReasonName(l.reason)); }, nullptr)
        .readOnly("money", &LevelUI::money)
        .readOnly("attemptSeconds", &LevelUI::attemptSeconds)
        .readOnly("music", &LevelUI::music)
        .op("Pause", &LevelUI::Pause)
        .op("Resume", &LevelUI::Resume)
        .op("Restar", &LevelUI::Restar)
        .op("Garage", &LevelUI::Garage)
        .op("EndGarage", &LevelUI::EndGarage)
        .op("Watch", &LevelUI::Watch);
}

}  // namespace game
