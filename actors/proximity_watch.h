#pragma once
// ProximityWatch: the actors of a scene that wait for the car, sorted by the x the car must pass to wake
// each. An actor that waits holds back its per-frame step; once a frame, after the physics steps and
// before the per-frame steps, the watch compares the car's x with the next waiting entries only (a cursor
// into the sorted list) and gives their per-frame step back, so an actor far ahead costs nothing per frame.
// It wakes an actor a little early, never late: the actor's own step still makes the exact test.
#include <memory>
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
    cr::ObjectRef car_;
};

}  // namespace game
