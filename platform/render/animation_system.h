#pragma once
// Advances the scene's animators once per frame, after the per-frame steps and sequences, so a trigger set
// by game code this frame takes effect in the same frame.
#include <memory>
#include <vector>

#include "platform/scene_system.h"

namespace cr {

class Scene;
class Animator;
class Runtime;

class AnimationSystem : public SceneSystem {
public:
    explicit AnimationSystem(Runtime& runtime) : runtime_(runtime) {}
    static AnimationSystem& of(Scene& scene);
    void add(Animator& animator);
    void remove(const Animator& animator);
    void lateFrame(float dt) override;

private:
    struct Entry {
        std::weak_ptr<class Component> owner;
        Animator* animator;
    };
    Runtime& runtime_;
    std::vector<Entry> animators_;  // a removed one's pointer is null until the next pass sweeps it out
    bool stale_ = false;           // an entry is to be swept out
};

}  // namespace cr
