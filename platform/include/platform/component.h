#pragma once
// Component: one behaviour attached to a scene object. The runtime drives it through the calls below;
// a hidden object's components (and those of its children) and disabled components get none of them.
#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace cr {

class GameObject;
class Scene;
class GameContext;
struct TypeInfo;

// What a collision report tells the receiver about the other side.
struct Contact {
    GameObject* other = nullptr;      // the object of the other collider
    GameObject* otherBody = nullptr;  // the object of the other collider's rigid body (may equal other)
    Vec2 point{};                     // a world contact point
    Vec2 normal{};                    // from this side towards the other
    float relativeSpeed = 0;          // speed of approach along the normal, m/s
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& object() const { return *object_; }
    Scene& scene() const;
    GameContext& runtime() const;  // what the game sees of the runtime
    const std::string& typeName() const;
    const TypeInfo* typeInfo() const { return type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Receives calls: enabled, on a shown object, not destroyed.
    bool isLive() const;
    // isLive() as it last changed: every show/hide, enable, destroy and removal keeps it, so the runtime's
    // per-step loops read it instead of walking up the object's parents each time.
    bool liveKnown() const { return lastLive_; }
    // Removed from its object (a broken joint) or its object destroyed: references read as empty.
    bool gone() const { return removed_ || objectGone_ || !object_; }
    // Takes this component off its object at once; references to it read as empty from now on.
    void remove();

    // A component with nothing to do until something wakes it may hold back its per-frame step; every other
    // call still reaches it, and its place among the per-frame steps stays the same.
    void setFrameStepHeld(bool held);
    bool frameStepHeld() const { return frameHeld_; }
    // Its type has a per-frame step of its own (a type unknown to the registry counts as having one).
    bool hasFrameStep() const;

    // Starts a timed sequence owned by this component's object; its first step runs now.
    void startSequence(Sequence sequence);

    // --- calls from the runtime ---
    // Creation and start-up steps run when the component is first live (at once for a shown object). In a
    // new scene every creation step runs before any start-up step; later ones start before their first frame.
    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onFrame() {}                       // once per frame
    virtual void onFixedStep() {}                   // once per physics step, before the world steps
    virtual void onCollisionBegin(const Contact&) {}
    virtual void onTriggerBegin(GameObject& /*other*/) {}
    virtual void onTriggerEnd(GameObject& /*other*/) {}
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onAppQuit() {}
    // The component ends (its object destroyed, it removed, or its scene unloaded) after a creation step:
    // let go of what it holds outside the scene (an advert on screen).
    virtual void onEnd() {}

    // --- hooks for the platform's own components ---
    virtual void onLiveChanged(bool /*live*/) {}  // after creation: became live (shown and enabled) or stopped
    virtual void onLayerChanged() {}
    virtual void onDestroy() {}  // about to be destroyed (object destroyed, removed, or scene unloaded)

private:
    friend class GameObject;
    friend class Scene;
    // The end of a created component: the game's hook, then the platform's.
    void end() {
        onEnd();
        onDestroy();
    }

    // Delivers the creation step on first becoming live and onLiveChanged on later changes.
    void refreshLive();

    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool removed_ = false;
    bool created_ = false;
    bool started_ = false;
    bool lastLive_ = false;
    bool frameHeld_ = false;
    bool objectGone_ = false;  // its object was destroyed (kept here so gone() needs no look at the object)
};

// Read by Ref<T> each time it is followed, many times a frame.
inline bool isGone(const Component& component) { return component.gone(); }

}  // namespace cr
