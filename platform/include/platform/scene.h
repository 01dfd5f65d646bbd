#pragma once
// Scene: the live objects of one loaded scene file, their components, timed sequences and systems.
// The frame loop (Runtime::frame) calls the phase functions below in its fixed order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/scene_system.h"
#include "platform/sequence.h"

namespace cr {

class Runtime;
class LapClock;

class Scene {
public:
    Scene(Runtime& runtime, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Runtime& runtime() const { return *runtime_; }
    const std::string& name() const { return name_; }

    // --- objects ---
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    void setParent(GameObject& object, GameObject* parent);
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    GameObject* find(std::string_view name) const;         // first object of that name, depth first
    GameObject* findWithTag(std::string_view tag) const;   // first object of that tag
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // "/A/B" from the scene root; "B", "../C", "." relative to `from`.
    GameObject* findPath(std::string_view path, const GameObject* from) const;
    // Every object, depth first in hierarchy order.
    std::vector<GameObject*> allObjects() const;
    template <class T>
    T* findComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->gone()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->gone()) out.push_back(t);
        return out;
    }

    // Marks the object and everything below it destroyed now (references read as empty, no more calls);
    // the memory goes at the end of the frame.
    void destroy(GameObject& object);

    // --- systems ---
    template <class S>
    S* system() const {
        auto it = systems_.find(std::type_index(typeid(S)));
        return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
    }
    // Each phase calls only the systems with a step of their own in it, found from the type as the registry
    // finds a component's steps; a system handed over as a base of its own type is called in every phase.
    // A second system of a type takes the first one's place.
    template <class S>
    S& addSystem(std::unique_ptr<S> system) {
        S& ref = *system;
        const bool exact = typeid(ref) == typeid(S);
        auto own = [exact](bool overridden) { return !exact || overridden; };
        const SystemPhases phases{
            own(!std::is_same_v<decltype(&S::beforeFixedStep), void (SceneSystem::*)(float)>),
            own(!std::is_same_v<decltype(&S::fixedStep), void (SceneSystem::*)(float)>),
            own(!std::is_same_v<decltype(&S::afterFixedSteps), void (SceneSystem::*)()>),
            own(!std::is_same_v<decltype(&S::lateFrame), void (SceneSystem::*)(float)>),
            own(!std::is_same_v<decltype(&S::endFrame), void (SceneSystem::*)()>)};
        placeSystem(std::type_index(typeid(S)), std::move(system), phases);
        return ref;
    }

private:
    // The runtime drives the phases; objects and components report their changes; the loader holds lifecycle
    // steps back while it builds. Game code reaches none of this.
    friend class Runtime;
    friend class GameObject;
    friend class Component;
    friend struct SceneBuildAccess;  // the loader (scene_loader.cpp)
    friend struct ScenePhases;       // scene_phases.h

    // --- frame phases, in the order Runtime::frame calls them ---
    void createAll();  // creation steps of a freshly loaded scene, then start-up steps
    // Called around every step of the frame: most of the time nothing waits, and the test is inline.
    void startPending() {
        if (!pendingStart_.empty()) startWaiting();
    }
    void fixedStep(float dt);
    // The same, its phases timed as laps of the frame's clock (one reading between two phases). It ends in
    // the world step, whose time the caller's next lap adds to the physics.
    void fixedStep(float dt, LapClock& clock);
    void afterFixedSteps();
    void frameStep();
    void runSequences(double gameTime, long frame) {
        if (!sequences_.empty()) resumeSequences(gameTime, frame);
    }
    void lateFrame(float dt);
    void flushDestroyed() {
        if (dirty_) sweepDestroyed();
    }
    void broadcastPause(bool paused);
    void broadcastQuit();

    void startWaiting();
    void resumeSequences(double gameTime, long frame);
    void sweepDestroyed();

    // --- lifecycle, driven by GameObject / Component and the loader ---
    void registerComponent(const std::shared_ptr<Component>& component);
    void create(Component& component);        // creation step now, start-up before the next frame step
    void scheduleStart(Component& component);
    void markDirty() { dirty_ = true; }
    // A component held its per-frame step back or took it up again.
    void frameHeldChanged() {
        heldSkipsStale_ = true;
        heldChangedInFrame_ = true;
        frameStepsChanged();
    }
    // A component with a per-frame step started, or became live or stopped being live.
    void frameStepsChanged() {
        runListStale_ = true;
        stepsChangedInFrame_ = true;
    }
    void startSequence(Component& owner, Sequence sequence);
    // Lifecycle steps are held back while objects are being built from data.
    bool loaded() const { return loaded_ && building_ == 0; }
    struct BuildScope {
        explicit BuildScope(Scene& s) : scene(s) { ++scene.building_; }
        ~BuildScope() { --scene.building_; }
        Scene& scene;
    };

    struct SystemPhases {
        bool beforeFixedStep, fixedStep, afterFixedSteps, lateFrame, endFrame;
    };
    void placeSystem(std::type_index type, std::unique_ptr<SceneSystem> system, SystemPhases phases);

    void collect(const std::shared_ptr<GameObject>& o, std::vector<GameObject*>& out) const;
    // The per-frame steps from place `from` to `count`, each component's hold, start and liveness looked at.
    void checkedFrameSteps(size_t from, size_t count);
    // Calls f on every live, started component of the list that existed when the phase began.
    template <class F>
    void forEachStarted(const std::vector<std::shared_ptr<Component>>& list, const char* what, F&& f);
    // Runs f; a failure is logged with the component and the step, and the game goes on.
    template <class F>
    void guarded(Component& c, const char* what, F&& f);

    struct Running {
        Sequence sequence;
        std::weak_ptr<Component> owner;
        std::weak_ptr<GameObject> object;
        double resumeAt = 0;
        long suspendedFrame = 0;
    };

    Runtime* runtime_;
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> roots_;
    std::vector<std::shared_ptr<Component>> components_;  // creation order
    std::vector<std::shared_ptr<Component>> fixedSteppers_;  // those with a fixed step, creation order
    std::vector<std::shared_ptr<Component>> frameSteppers_;  // those with a per-frame step, creation order
    // For each per-frame stepper, the index of the next one not holding its step back, as the holds stood at
    // the start of the frame: a level's many actors waiting for the car are passed over in one jump.
    std::vector<uint32_t> nextNotHeld_;
    bool heldSkipsStale_ = true;
    bool heldChangedInFrame_ = false;
    // The per-frame steppers that run (started, live, not held) as things stood when it was made, each with
    // its place among them: while nothing changes, a frame walks this list alone; a change during the frame
    // sends the rest of that frame to the full look at each one. The pointers stay valid while the list is
    // current: a stepper leaves frameSteppers_ only in the sweep, which makes the list stale.
    struct Runner {
        Component* component;
        uint32_t place;
    };
    std::vector<Runner> runList_;
    bool runListStale_ = true;
    bool stepsChangedInFrame_ = false;
    std::vector<std::shared_ptr<Component>> pendingStart_;
    std::vector<Running> sequences_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemOrder_;  // in the order they were added
    // For each phase, the systems with a step of their own in it, in the order they were added.
    std::vector<SceneSystem*> beforeFixedStepSystems_, fixedStepSystems_, afterFixedStepsSystems_,
        lateFrameSystems_, endFrameSystems_;
    bool dirty_ = false;    // something was destroyed or removed: sweep at the end of the frame
    bool loaded_ = false;
    int building_ = 0;   // creation steps done: components added from now on are "created during play"
    bool tearingDown_ = false;
};

}  // namespace cr
