#include "platform/render/animation_system.h"

#include <algorithm>

#include "platform/render/animator.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

AnimationSystem& AnimationSystem::of(Scene& scene) {
    if (auto* s = scene.system<AnimationSystem>()) return *s;
    return scene.addSystem(std::make_unique<AnimationSystem>(scene.runtime()));
}

void AnimationSystem::add(Animator& animator) { animators_.push_back({animator.weak_from_this(), &animator}); }

void AnimationSystem::remove(const Animator& animator) {
    std::erase_if(animators_, [&](const Entry& e) { return e.animator == &animator; });
}

void AnimationSystem::lateFrame(float dt) {
    std::erase_if(animators_, [](const Entry& e) {
        auto owner = e.owner.lock();
        return !owner || owner->gone();
    });
    const float unscaled = runtime_.time().unscaledDeltaTime;
    snapshot_ = animators_;  // an animation may switch other animators on or off
    for (const Entry& e : snapshot_) {
        auto owner = e.owner.lock();
        if (!owner || !owner->isLive()) continue;
        e.animator->advance(e.animator->unscaledTime ? unscaled : dt);
    }
    snapshot_.clear();
}

}  // namespace cr
