#include "actors/proximity_watch.h"

#include <algorithm>
#include <string>

#include "level/names.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/game_context.h"
#include "platform/scene.h"

namespace game {

ProximityWatch& ProximityWatch::of(cr::Scene& scene) {
    if (auto* watch = scene.system<ProximityWatch>()) return *watch;
    return scene.addSystem(std::make_unique<ProximityWatch>());
}

cr::ObjectRef ProximityWatch::carFor(cr::Component& actor, std::string_view what) {
    ProximityWatch& watch = of(actor.scene());
    if (!watch.found_)
        if (cr::GameObject* car = actor.scene().findWithTag(tags::kCar)) watch.found_ = car->ref();
    if (!watch.found_)
        actor.runtime().log().write("warning: " + std::string(what) + " '" + actor.object().name() +
                                    "' finds no car");
    return watch.found_;
}

bool ProximityWatch::holdUntil(cr::Component& actor, const cr::ObjectRef& car, float wakeX) {
    if (!car) return false;
    if (!car_) car_ = car;
    else if (!(car_ == car)) return false;
    wakeX -= kEarly;
    if (!(car->position().x <= wakeX)) return false;  // already in reach (or not a number): it keeps its step
    // The awake prefix is dropped now and then, so the list holds only what still waits.
    if (next_ > 64 && next_ * 2 > waiting_.size()) {
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(next_));
        next_ = 0;
    }
    const auto at = std::upper_bound(waiting_.begin() + static_cast<std::ptrdiff_t>(next_), waiting_.end(), wakeX,
                                     [](float x, const Entry& e) { return x < e.wakeX; });
    waiting_.insert(at, Entry{wakeX, actor.weak_from_this()});
    actor.setFrameStepHeld(true);
    return true;
}

void ProximityWatch::afterFixedSteps() {
    if (next_ >= waiting_.size()) return;
    cr::GameObject* car = car_.get();
    if (!car) {
        // No car to wait for any more: everything gets its step back, as before the watch.
        for (; next_ < waiting_.size(); ++next_)
            if (auto actor = waiting_[next_].actor.lock()) actor->setFrameStepHeld(false);
        return;
    }
    const float carX = car->position().x;
    for (; next_ < waiting_.size() && carX > waiting_[next_].wakeX; ++next_)
        if (auto actor = waiting_[next_].actor.lock()) actor->setFrameStepHeld(false);
}

bool CarReach::within(const cr::ObjectRef& car, float x, float ahead) {
    const cr::GameObject* c = car.get();
    return c && c->position().x > x - ahead;
}

bool CarReach::past(const cr::ObjectRef& car, float x, float behind) {
    const cr::GameObject* c = car.get();
    return c && c->position().x > x + behind;
}

// The car is looked at once for both moments, and not at all once both have come.
CarReach::Change CarReach::follow(const cr::ObjectRef& car, float x, float wakeAhead, float leftBehind, bool& woken,
                                  bool& passed) {
    Change change;
    if (woken && passed) return change;
    const cr::GameObject* c = car.get();
    if (!c) return change;
    const float carX = c->position().x;
    if (!woken && carX > x - wakeAhead) woken = change.woke = true;
    if (!passed && carX > x + leftBehind) passed = change.leftBehind = true;
    return change;
}

void CarReach::waitFor(cr::Component& actor, const cr::ObjectRef& car, float wakeAhead) {
    ProximityWatch::of(actor.scene()).holdUntil(actor, car, actor.object().position().x - wakeAhead);
}

}  // namespace game
