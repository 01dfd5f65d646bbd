/*
 * Plays the active level scene to its end, one 1/60 s frame at a time, and fills an Attempt with
 * what happened. Each turn lets the pilot act, advances the runtime, then checks whether the scene
 * changed, the level ended or progress stalled. A normal end waits for the end panel and presses
 * its button; a stalled one leaves through the pause panel. The level, store, car and slider are
 * all found in the scene, so results are read before the click that leaves it.
 */
#include "tools/campaign_bot/attempt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "level/level_ui.h"
#include "level/names.h"
#include "platform/object.h"
#include "platform/physics/rigid_body.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "state/save_load.h"
#include "vehicle/player_move.h"

namespace bot {
namespace {

constexpr double kFrame = 1.0 / 60;

// Does nothing when the path has no object or the object has no Button; untilLeft then simply runs
// out its frame limit.
void click(cr::Scene& scene, const char* path) {
    cr::GameObject* o = scene.findPath(path, nullptr);
    if (auto* b = o ? o->getComponent<cr::Button>() : nullptr) {
        b->press();
        b->release();
    }
}

// Why the level run ended the attempt: its own word for it, else read off the car in that frame.
std::string endReason(const game::LevelUI& level, const game::PlayerMove& car) {
    switch (level.endReason()) {
        case game::EndReason::Finish: return "Finish";
        case game::EndReason::OutOfFuel: return "Out of fuel";
        case game::EndReason::Wrecked: return "Wrecked";
        case game::EndReason::Stuck: return "Stuck";
        case game::EndReason::None: break;
    }
    // Reached only when the level gives no reason of its own. The order settles overlaps: a broken
    // car with empty tanks counts as Wrecked, while Fuel 0 with TurboFuel 3 and EndLevel unset
    // falls through to Stuck.
    if (car.car_broken) return "Wrecked";
    if (level.EndLevel) return "Finish";
    if (car.Fuel <= 0 && car.TurboFuel <= 0) return "Out of fuel";
    return "Stuck";
}

float barValue(cr::Scene& scene) {
    cr::GameObject* bar = scene.findPath("/Screen/PathX", nullptr);
    auto* slider = bar ? bar->getComponent<cr::Slider>() : nullptr;
    return slider ? slider->getValue() : 0;
}

// Runs frames until another scene is active (at most `limit`).
void untilLeft(cr::Runtime& runtime, const cr::Scene* scene, int limit) {
    // The old scene is compared by address only, never read, since it may be gone after a frame.
    for (int i = 0; i < limit && runtime.activeScene() == scene; ++i) runtime.frame(kFrame);
}

}  // namespace

Attempt playAttempt(cr::Runtime& runtime, Style style, const AttemptLimits& limits) {
    Attempt a;
    cr::Scene* scene = runtime.activeScene();
    if (!scene) return a;
    a.scene = scene->name();
    runtime.frame(kFrame);  // start-up steps
    auto* level = scene->findComponent<game::LevelUI>();
    auto* store = scene->findComponent<game::SaveLoad>();
    cr::GameObject* carObject = scene->findWithTag(game::tags::kCar);
    auto* car = carObject ? carObject->getComponent<game::PlayerMove>() : nullptr;
    if (!level || !store || !car) {
        a.reason = "No level";
        return a;
    }
    // A zone at x 40 puts the lip at 34. Without a zone firstJumpX stays 0 and reachedFirstJump()
    // is false.
    if (cr::GameObject* zone = scene->find("SlowMo")) a.firstJumpX = zone->position().x - 6;  // zones start at the lip
    a.moneyBefore = store->json.money;
    a.startX = a.furthestX = carObject->position().x;

    Pilot pilot(*scene, style);
    auto& time = runtime.time();
    const double start = time.time, startReal = time.unscaledTime;
    double lastProgress = start;
    // A line a second, for tuning levels: CRATERRUN_BOT_TRACE=1 for every attempt, or a scene's name.
    const char* traced = std::getenv("CRATERRUN_BOT_TRACE");
    const bool trace = traced && (std::string(traced) == "1" || a.scene == traced);
    double nextTrace = start;
    while (!level->ended()) {
        if (trace && time.time >= nextTrace) {
            // Steps from the planned time, not the current one, so the lines keep to whole seconds
            // after the start instead of drifting by a frame each.
            nextTrace += 1;
            std::printf("  t %5.1f  x %6.1f  y %5.1f  angle %6.1f  v %5.1f  fuel %5.1f  turbo %5.1f  armour %3.0f\n",
                        time.time - start, carObject->position().x, carObject->position().y, carObject->rotation(),
                        car->CurrentSpeed / 6, car->Fuel, car->TurboFuel, car->Armor);
        }
        pilot.frame();
        runtime.frame(kFrame);
        // Checked before the car is read again, because carObject belongs to the scene just left.
        // The attempt then returns with an empty reason.
        if (runtime.activeScene() != scene) return a;
        const float x = carObject->position().x;
        // Progress counts only in steps of more than a metre: from 100, reaching 100.9 changes
        // nothing, while 101.1 restarts the stall clock.
        if (x > a.furthestX + 1) {
            a.furthestX = x;
            lastProgress = time.time;
        }
        if (level->ended()) break;
        if (time.time - lastProgress > limits.giveUpAfterNoProgress || time.time - start > limits.giveUpAfter) {
            // The attempt would never end by itself: quit through the pause panel, which pays nothing.
            a.reason = "Gave up";
            a.gameSeconds = time.time - start;
            a.realSeconds = time.unscaledTime - startReal;
            a.progress = barValue(*scene);
            click(*scene, "/Screen/PauseButton");
            click(*scene, "/Screen/MenuPause/Garage");
            untilLeft(runtime, scene, 10);
            return a;
        }
    }
    a.reason = endReason(*level, *car);
    a.gameSeconds = time.time - start;
    a.realSeconds = time.unscaledTime - startReal;

    // The settlement pays a few seconds later; the car may still roll meanwhile, so keep driving.
    cr::GameObject* endMenu = scene->findPath("/Screen/EndMenu", nullptr);
    // Waits at most 1200 frames, 20 s of frame time, and not at all when the scene has no end
    // panel.
    for (int i = 0; i < 60 * 20 && endMenu && !endMenu->activeSelf(); ++i) {
        pilot.frame();
        runtime.frame(kFrame);
        a.furthestX = std::max(a.furthestX, carObject->position().x);
    }
    a.progress = barValue(*scene);
    a.earned = store->json.money - a.moneyBefore;
    click(*scene, "/Screen/EndMenu/Button");
    untilLeft(runtime, scene, 10);
    return a;
}

}  // namespace bot
