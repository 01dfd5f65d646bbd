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
    // A look at the count, not a lock: while the owner has not expired, the raw pointer beside it is valid.
    std::erase_if(animators_, [](const Entry& e) { return e.owner.expired() || e.animator->gone(); });
    const float unscaled = runtime_.time().unscaledDeltaTime;
    // An animation may switch other animators on or off, or destroy them: those that began the frame run.
    for (const Entry& e : animators_) snapshot_.push_back(e.animator);
    for (Animator* animator : snapshot_) {
        if (!animator->liveKnown()) continue;
        animator->advance(animator->unscaledTime ? unscaled : dt);
    }
    snapshot_.clear();
}

}  // namespace cr
