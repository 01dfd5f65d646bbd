/*
 * Runs the life of one scene's objects and components: building the tree, creation and start-up
 * steps, the fixed and per-frame phases, timed sequences, and the end. The root and children lists
 * own the objects, while flat component lists drive the phases. Destruction has two stages:
 * destroy marks and ends, and sweepDestroyed frees later, so a running loop keeps valid pointers.
 * Creation, start-up and phase steps of components go through guarded, which logs an exception and
 * lets the others continue. The per-frame loop works from cached lists that flags mark as out of
 * date.
 */
#include "platform/scene.h"

#include <algorithm>
#include <exception>

#include "platform/registry.h"
#include "platform/runtime.h"

namespace cr {

Scene::Scene(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) {}

Scene::~Scene() {
    tearingDown_ = true;
    // No suspended sequence is left here when the components end and are freed below.
    sequences_.clear();
    // A component destroyed earlier in this frame has had its end already: it gets no second one.
    for (auto& c : components_)
        if (c->created_ && !c->gone()) c->end();
    pendingStart_.clear();
    roots_.clear();
    fixedSteppers_.clear();
    frameSteppers_.clear();
    components_.clear();
    // Systems last: components let go of their bodies and joints above.
    for (auto* list : {&systemOrder_, &beforeFixedStepSystems_, &fixedStepSystems_, &afterFixedStepsSystems_,
                       &lateFrameSystems_, &endFrameSystems_})
        list->clear();
    systems_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    if (parent) {
        object->parent_ = parent;
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    return ref;
}

void Scene::setParent(GameObject& object, GameObject* parent) {
    // The walk starts at parent itself, so making an object its own parent is refused as well. A
    // null parent skips the walk and makes the object a root.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == &object) return;  // would make a cycle
    auto& from = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& o) { return o.get() == &object; });
    if (it == from.end()) return;
    const Vec3 worldPos = object.position();
    const float worldRot = object.rotation();
    // This copy keeps the object alive between the erase and the push into its new list.
    auto owned = *it;
    from.erase(it);
    // Version and watcher count are read under the old parent. The count then moves from the old
    // parent to the new one, so it must be taken off before parent_ changes.
    const unsigned version = object.transformVersion();
    const int watchers = object.watchersBelow_;
    if (object.parent_ && watchers) object.parent_->countWatchers(-watchers);
    object.parent_ = parent;
    if (parent && watchers) parent->countWatchers(watchers);
    object.parentChanged(version);
    (parent ? parent->children_ : roots_).push_back(std::move(owned));
    // An object at x 5 is set back to x 5 under its new parent, wherever that parent is.
    object.setPosition(worldPos);
    object.setRotation(worldRot);
    object.refreshLive();
}

void Scene::placeSystem(std::type_index type, std::unique_ptr<SceneSystem> system, SystemPhases phases) {
    auto lists = {&systemOrder_, &beforeFixedStepSystems_, &fixedStepSystems_, &afterFixedStepsSystems_,
                  &lateFrameSystems_, &endFrameSystems_};
    // The old system is freed by the assignment to systems_[type] at the end, so its plain
    // pointers must leave the lists first. The replacement joins at the end of its lists, not in
    // the old one's place.
    if (auto old = systems_.find(type); old != systems_.end())  // no phase may call the one it replaces
        for (auto* list : lists) std::erase(*list, old->second.get());
    SceneSystem* s = system.get();
    systemOrder_.push_back(s);
    if (phases.beforeFixedStep) beforeFixedStepSystems_.push_back(s);
    if (phases.fixedStep) fixedStepSystems_.push_back(s);
    if (phases.afterFixedSteps) afterFixedStepsSystems_.push_back(s);
    if (phases.lateFrame) lateFrameSystems_.push_back(s);
    if (phases.endFrame) endFrameSystems_.push_back(s);
    systems_[type] = std::move(system);
}

void Scene::collect(const std::shared_ptr<GameObject>& o, std::vector<GameObject*>& out) const {
    // A destroyed object hides its whole branch. Activity is not tested, so hidden objects are
    // listed, and a parent comes before its children.
    if (o->destroyed_) return;
    out.push_back(o.get());
    for (auto& c : o->children_) collect(c, out);
}

std::vector<GameObject*> Scene::allObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_) collect(r, out);
    return out;
}

// Name and tag searches see shown objects only, as a player would; paths in data files see all. They walk
// the tree in place (no list of every object): a hidden object's whole branch is hidden, so it is skipped.
namespace {

template <class Match>
GameObject* firstShown(const std::vector<std::shared_ptr<GameObject>>& level, const Match& match) {
    for (auto& o : level) {
        if (o->destroyed() || !o->activeSelf()) continue;
        if (match(*o)) return o.get();
        if (GameObject* found = firstShown(o->children(), match)) return found;
    }
    return nullptr;
}

// Visits in the order firstShown searches, so the first entry of findAllWithTag is the object
// findWithTag returns.
template <class Visit>
void eachShown(const std::vector<std::shared_ptr<GameObject>>& level, const Visit& visit) {
    for (auto& o : level) {
        if (o->destroyed() || !o->activeSelf()) continue;
        visit(*o);
        eachShown(o->children(), visit);
    }
}

}  // namespace

GameObject* Scene::find(std::string_view name) const {
    return firstShown(roots_, [name](const GameObject& o) { return o.name() == name; });
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    return firstShown(roots_, [tag](const GameObject& o) { return o.tag() == tag; });
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    eachShown(roots_, [&](GameObject& o) {
        if (o.tag() == tag) out.push_back(&o);
    });
    return out;
}

GameObject* Scene::findPath(std::string_view path, const GameObject* from) const {
    const GameObject* at = from;
    // A null at has two meanings, told apart by atRoot: above the roots, where the next name is
    // looked up among them, or no starting object, where a name finds nothing.
    bool atRoot = false;
    if (path.starts_with('/')) {
        atRoot = true;
        at = nullptr;
        path.remove_prefix(1);
    }
    if (path.empty()) return atRoot ? nullptr : const_cast<GameObject*>(at);
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part == "." || part.empty()) continue;
        // From /Car/Wheel, "../../Track" goes to Car, then above the roots, then to the root
        // object Track. One more ".." above the roots gives null.
        if (part == "..") {
            if (!at) return nullptr;
            at = at->parent_;
            if (!at) atRoot = true;
            continue;
        }
        const GameObject* next = nullptr;
        if (at) {
            next = at->findChild(part);
        } else if (atRoot) {
            for (auto& r : roots_)
                if (!r->destroyed_ && r->name() == part) {
                    next = r.get();
                    break;
                }
        }
        if (!next) return nullptr;
        at = next;
        atRoot = false;
    }
    return const_cast<GameObject*>(at);
}

void Scene::destroy(GameObject& object) {
    if (object.destroyed_) return;
    // Children first, so a component never sees its parent gone before itself.
    for (auto& child : object.children_) destroy(*child);
    object.destroyed_ = true;
    for (auto& c : object.components_) c->objectGone_ = true;  // all of them read as gone before any ends
    for (auto& c : object.components_) {
        if (c->created_ && !c->removed_) c->end();
        // frameStep may hold a list built earlier with this component in it, so the change is
        // reported.
        if (c->lastLive_ && c->hasFrameStep()) frameStepsChanged();
        c->lastLive_ = false;
    }
    dirty_ = true;
}

void Scene::registerComponent(const std::shared_ptr<Component>& component) {
    components_.push_back(component);
    const TypeInfo* type = component->typeInfo();
    // Without type information nothing says which steps the component has, so it goes in both
    // lists.
    if (!type || type->hasFixedStep) fixedSteppers_.push_back(component);
    if (!type || type->hasFrameStep) {
        frameSteppers_.push_back(component);
        heldSkipsStale_ = true;
    }
    // While the scene is being built this waits for createAll, so the creation steps find the
    // whole scene's components registered.
    if (loaded_) component->refreshLive();
}

template <class F>
void Scene::guarded(Component& c, const char* what, F&& f) {
    // Only exceptions derived from std::exception are caught; others pass through to the caller.
    try {
        f();
    } catch (const std::exception& e) {
        runtime_->log().write("error: " + c.typeName() + " on '" + c.object().name() + "' failed in its " + what +
                              ": " + e.what());
    }
}

void Scene::create(Component& c) {
    // Set before onCreate, because the end of a component is tied to this flag: one whose creation
    // step throws still gets its end, and its start-up step is still scheduled.
    c.created_ = true;
    guarded(c, "creation step", [&] { c.onCreate(); });
    scheduleStart(c);
}

void Scene::scheduleStart(Component& c) {
    if (!c.started_) pendingStart_.push_back(c.shared_from_this());
}

void Scene::createAll() {
    loaded_ = true;
    // Iterates over a copy: a creation step may register components, which could move the vector's
    // storage. With loaded_ already true, those are refreshed on registration.
    const auto snapshot = components_;
    for (auto& c : snapshot) c->refreshLive();  // every creation step of the scene...
    startPending();                              // ...before any start-up step
}

void Scene::startWaiting() {
    while (!pendingStart_.empty()) {
        // The batch is taken out first because onStart may queue more components, which the outer
        // loop then handles. A component that is not live is dropped from the queue and needs
        // scheduleStart again.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& c : batch) {
            if (c->started_ || !c->isLive()) continue;
            // Set before onStart, so a second entry for the same component in the queue is
            // skipped.
            c->started_ = true;
            if (c->hasFrameStep()) frameStepsChanged();
            guarded(*c, "start-up step", [&] { c->onStart(); });
        }
    }
}

template <class F>
void Scene::forEachStarted(const std::vector<std::shared_ptr<Component>>& list, const char* what, F&& f) {
    const size_t count = list.size();  // components added during the phase wait for the next one
    // Indices, not iterators: f may add to the list and move its storage.
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i].get();
        if (c->started_ && c->liveKnown()) guarded(*c, what, [&] { f(*c); });
    }
}

void Scene::fixedStep(float dt) {
    LapClock clock;
    fixedStep(dt, clock);
    clock.lap(runtime_->timings().physicsSeconds);
}

void Scene::fixedStep(float dt, LapClock& clock) {
    auto& timings = runtime_->timings();
    ++timings.physicsSteps;
    for (auto* s : beforeFixedStepSystems_) s->beforeFixedStep(dt);
    clock.lap(timings.physicsSeconds);
    forEachStarted(fixedSteppers_, "physics step", [](Component& c) { c.onFixedStep(); });
    clock.lap(timings.logicSeconds);
    for (auto* s : fixedStepSystems_) s->fixedStep(dt);
    // The world step's lap is left open: what follows it (the next step's preparation, or the frame's
    // interpolation) is physics as well, and that lap's reading closes both.
}

void Scene::afterFixedSteps() {
    for (auto* s : afterFixedStepsSystems_) s->afterFixedSteps();
}

void Scene::frameStep() {
    const size_t count = frameSteppers_.size();
    if (heldSkipsStale_) {
        heldSkipsStale_ = false;
        runListStale_ = true;
        nextNotHeld_.resize(count);
        uint32_t next = static_cast<uint32_t>(count);
        for (size_t i = count; i-- > 0;) {
            // Filled from the back: each entry is the nearest later place not held, or count. With
            // places 1 to 3 of five held, the table is 4, 4, 4, 4, 5.
            nextNotHeld_[i] = next;
            if (!frameSteppers_[i]->frameStepHeld()) next = static_cast<uint32_t>(i);
        }
    }
    if (runListStale_) {
        runListStale_ = false;
        runList_.clear();
        for (size_t i = 0; i < count; ++i) {
            const Component* c = frameSteppers_[i].get();
            if (c->frameStepHeld())
                i = nextNotHeld_[i] - 1;  // the loop's ++ lands on the next one not held
            else if (c->started_ && c->liveKnown())
                runList_.push_back({frameSteppers_[i].get(), static_cast<uint32_t>(i)});
        }
    }
    heldChangedInFrame_ = false;
    stepsChangedInFrame_ = false;
    for (const Runner& r : runList_) {
        Component* c = r.component;
        guarded(*c, "per-frame step", [c] { c->onFrame(); });
        // With runners at places 0, 2 and 5, a change during the step at 2 hands places 3 and up
        // to checkedFrameSteps, which tests the components afresh.
        if (stepsChangedInFrame_) return checkedFrameSteps(r.place + 1, count);  // the list is out of date
    }
}

void Scene::checkedFrameSteps(size_t from, size_t count) {
    // As forEachStarted, with the held test first. A run of held components is passed over in one jump while
    // no hold changed during this frame; after a change each one is looked at, the jumps being out of date.
    for (size_t i = from; i < count; ++i) {
        Component* c = frameSteppers_[i].get();
        if (c->frameStepHeld()) {
            if (!heldChangedInFrame_) i = nextNotHeld_[i] - 1;
            continue;
        }
        if (c->started_ && c->liveKnown()) guarded(*c, "per-frame step", [c] { c->onFrame(); });
    }
}

void Scene::lateFrame(float dt) {
    for (auto* s : lateFrameSystems_) s->lateFrame(dt);
    for (auto* s : endFrameSystems_) s->endFrame();
}

void Scene::broadcastPause(bool paused) {
    forEachStarted(components_, "pause notification", [paused](Component& c) { c.onAppPause(paused); });
}

void Scene::broadcastQuit() {
    forEachStarted(components_, "quit notification", [](Component& c) { c.onAppQuit(); });
}

void Scene::startSequence(Component& owner, Sequence sequence) {
    if (!sequence.valid() || owner.gone()) return;
    double wait = 0;
    try {
        // The first stretch runs inside this call, and a sequence that finishes there is never
        // stored.
        wait = sequence.resume();
    } catch (const std::exception& e) {
        runtime_->log().write("error: a sequence of " + owner.typeName() + " failed: " + e.what());
        return;
    }
    if (sequence.done()) return;
    const auto& time = runtime_->time();
    // Weak pointers, so a waiting sequence does not keep its owner alive. A wait of 0.5 begun at
    // game time 10 is due at 10.5.
    sequences_.push_back({std::move(sequence), owner.weak_from_this(), owner.object().weak_from_this(),
                          time.time + wait, time.frameCount});
}

void Scene::resumeSequences(double gameTime, long frame) {
    // Sequences started by a resumed one lie beyond count and are first looked at in the next
    // call.
    const size_t count = sequences_.size();
    for (size_t i = 0; i < count; ++i) {
        Running& r = sequences_[i];
        if (r.sequence.done()) continue;
        auto owner = r.owner.lock();
        auto object = r.object.lock();
        if (!owner || owner->gone() || !object || object->destroyed()) {
            r.sequence = Sequence{};  // the object is gone: the sequence ends
            continue;
        }
        // A sequence never resumes in the frame in which it began its wait.
        if (r.suspendedFrame >= frame || gameTime < r.resumeAt) continue;
        try {
            // Indexed anew rather than through r: the resumed code may start a sequence, and that
            // push can move the vector's storage and leave r dangling.
            const double wait = sequences_[i].sequence.resume();
            // Counted from now, not from the time it was due: a sequence due at 10.5 but resumed
            // at 10.52 that asks for 0.1 more is next due at 10.62.
            sequences_[i].resumeAt = gameTime + wait;
            sequences_[i].suspendedFrame = frame;
        } catch (const std::exception& e) {
            runtime_->log().write("error: a sequence of " + owner->typeName() + " failed: " + e.what());
            sequences_[i].sequence = Sequence{};
        }
    }
    std::erase_if(sequences_, [](const Running& r) { return r.sequence.done(); });
}

void Scene::sweepDestroyed() {
    dirty_ = false;
    // Components first: gone() reads the component's object, which the object sweep below frees.
    for (auto* list : {&components_, &fixedSteppers_, &frameSteppers_})
        std::erase_if(*list, [](auto& c) { return c->gone(); });
    // runList_ holds plain pointers, some perhaps to components just freed; this flag makes
    // frameStep rebuild it, along with nextNotHeld_, before use.
    heldSkipsStale_ = true;  // the places moved
    std::erase_if(pendingStart_, [](auto& c) { return c->gone(); });
    auto sweep = [](auto& list) { std::erase_if(list, [](auto& o) { return o->destroyed_; }); };
    std::vector<GameObject*> stack;
    sweep(roots_);
    for (auto& r : roots_) stack.push_back(r.get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        sweep(o->children_);
        // Components of destroyed objects went with their objects; this drops those removed singly
        // from an object that stays.
        std::erase_if(o->components_, [](auto& c) { return c->removed_; });
        for (auto& c : o->children_) stack.push_back(c.get());
    }
}

}  // namespace cr
