#pragma once
// ProximityWatch: how the actors of a scene follow the car. It finds the car once (by its tag) for every
// actor that asks, and keeps the actors that wait for it sorted by the x the car must pass to wake each. An
// actor that waits holds back its per-frame step; once a frame, after the physics steps and before the
// per-frame steps, the watch compares the car's x with the next waiting entries only (a cursor into the
// sorted list) and gives their per-frame step back, so an actor far ahead costs nothing per frame. It wakes
// an actor a little early, never late: the actor's own step still makes the exact test (CarReach).
#include <memory>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/scene_system.h"

namespace cr {
class Scene;
}

namespace game {

class ProximityWatch : public cr::SceneSystem {
public:
    // Woken this much before the car passes an actor's own threshold.
    static constexpr float kEarly = 2;

    // The scene's watch, added on first use.
    static ProximityWatch& of(cr::Scene& scene);

    // The scene's car, looked up by its tag while there is none and kept once found. Without one, a
    // warning names the actor (`what` says what it is: "crate", "walking alien").
    static cr::ObjectRef carFor(cr::Component& actor, std::string_view what);

    // Holds back `actor`'s per-frame step until the car's x is past wakeX − kEarly. False (and the actor keeps
    // its step) without a car, or when the watch already follows another car.
    bool holdUntil(cr::Component& actor, const cr::ObjectRef& car, float wakeX);

    size_t waiting() const { return waiting_.size() - next_; }

    void afterFixedSteps() override;

private:
    struct Entry {
        float wakeX;
        std::weak_ptr<cr::Component> actor;
    };
    std::vector<Entry> waiting_;  // by wakeX; entries before next_ are awake
    size_t next_ = 0;
    cr::ObjectRef car_;    // the car the waiting list follows
    cr::ObjectRef found_;  // the car found by tag for the actors
};

// One actor's exact test against the car, made in its own per-frame step: it wakes once the car's x is past
// x − wakeAhead and is left behind once the car's x is past x + leftBehind. Each moment comes once; the two
// flags are the actor's own fields (reports show them; its accessors read them).
class CarReach {
public:
    struct Change {
        bool woke = false;
        bool leftBehind = false;
    };

    // Whether the car is within `ahead` of x, or more than `behind` past it (false without a car).
    static bool within(const cr::ObjectRef& car, float x, float ahead);
    static bool past(const cr::ObjectRef& car, float x, float behind);

    // Sets `woken` and `passed` as the moments come and says which came this frame.
    static Change follow(const cr::ObjectRef& car, float x, float wakeAhead, float leftBehind, bool& woken,
                         bool& passed);

    // Holds back `actor`'s per-frame step until the car is within `wakeAhead` of the actor (see ProximityWatch).
    static void waitFor(cr::Component& actor, const cr::ObjectRef& car, float wakeAhead);
};

}  // namespace game
