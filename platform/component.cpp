/*
 * Keeps track of whether a component is live (enabled, not gone, its object active) and tells the
 * scene when that changes. setEnabled ends in refreshLive, which compares the present state with
 * lastLive_ and acts only on a difference. A component not yet created is created through the
 * scene when it first becomes live; after that, changes go to onLiveChanged, and a start is
 * scheduled if it has not started.
 */
#include "platform/component.h"

#include <typeinfo>

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

Scene& Component::scene() const { return object_->scene(); }
GameContext& Component::runtime() const { return object_->scene().runtime(); }

const std::string& Component::typeName() const {
    static const std::string unknown = "Component";
    return type_ ? type_->name : unknown;
}

bool Component::hasFrameStep() const { return !type_ || type_->hasFrameStep; }

bool Component::isLive() const { return enabled_ && !gone() && object_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    refreshLive();
}

void Component::refreshLive() {
    // Returning before lastLive_ is touched means a later call, once the scene is loaded, still
    // notices the change.
    if (!object_ || !object_->scene().loaded()) return;
    const bool live = isLive();
    if (live == lastLive_) return;
    lastLive_ = live;
    if (hasFrameStep()) object_->scene().frameStepsChanged();
    if (!created_) {
        if (live) object_->scene().create(*this);
        return;
    }
    onLiveChanged(live);
    if (live && !started_) object_->scene().scheduleStart(*this);
}

void Component::setFrameStepHeld(bool held) {
    if (held == frameHeld_) return;
    frameHeld_ = held;
    if (object_) object_->scene().frameHeldChanged();
}

void Component::remove() {
    if (removed_) return;
    if (created_) end();
    removed_ = true;  // the scene drops it at the end of the frame
    // lastLive_ still holds the state from before the removal, so it may be cleared only after
    // this test.
    if (lastLive_ && hasFrameStep()) object_->scene().frameStepsChanged();
    lastLive_ = false;
    object_->scene().markDirty();
}

void Component::startSequence(Sequence sequence) { scene().startSequence(*this, std::move(sequence)); }

}  // namespace cr
