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
    // Marked, not erased: this may come from inside the pass below, whose places must not move.
    for (Entry& e : animators_)
        if (e.animator == &animator) {
            e.animator = nullptr;
            stale_ = true;
        }
}

void AnimationSystem::lateFrame(float dt) {
    const float unscaled = runtime_.time().unscaledDeltaTime;
    // An animation may switch other animators on or off, destroy them or add new ones: those that began the
    // frame run, each looked at when its turn comes. Places do not move during the pass (a removal only
    // marks its entry; an addition goes at the end), so it goes by place up to the count it began with.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        // A look at the count, not a lock: while the owner has not expired, the raw pointer beside it is valid.
        Animator* animator = animators_[i].animator;
        if (!animator || animators_[i].owner.expired() || animator->gone()) {
            stale_ = true;
            continue;
        }
        if (animator->liveKnown()) animator->advance(animator->unscaledTime ? unscaled : dt);
    }
    if (stale_) {
        stale_ = false;
        std::erase_if(animators_, [](const Entry& e) { return !e.animator || e.owner.expired() || e.animator->gone(); });
    }
}

}  // namespace cr
