/*
 * Plays an animation controller on game objects: an advance moves the current state's clock,
 * writes the pose for that moment to the targets, then takes at most one transition. onCreate
 * loads the controller and registers with the scene's AnimationSystem; onStart enters the initial
 * state, and advanceState does nothing before that. Triggers and bools set from outside wait in
 * triggers_ and bools_ until takeTransition looks at them. enter records the values it finds on
 * the tween targets, and apply passes them to the sampling as the meaning of "current".
 */
#include "platform/render/animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/field_codec.h"
#include "platform/load_context.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/render/animation_system.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

// Loads the animation while the field is being read, so a bad name or file is reported here as a
// field error. v changes only after that has succeeded.
void FieldCodec<AnimationName>::fromJson(AnimationName& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.name.clear();
        return;
    }
    if (!j.is_string()) throw FieldError("expected an animation name");
    AnimationName candidate{j.get<std::string>()};
    const AnimationParse& parse = animationLibrary(ctx.runtime()).get(candidate);
    if (!parse.controller) throw FieldError(parse.error);
    v = std::move(candidate);
}

// Without a controller there is nothing to check the name against, so it is kept as it is. With
// one, an undeclared name is warned about and dropped. A trigger stays set until a transition uses
// it or resetTrigger removes it.
void Animator::setTrigger(const std::string& name) {
    if (controller_) {
        const AnimParam* p = controller_->parameter(name);
        if (!p || p->type != ParamType::Trigger) {
            warnOnce("trigger " + name, "has no trigger \"" + name + "\"");
            return;
        }
    }
    triggers_.insert(name);
}

void Animator::resetTrigger(const std::string& name) { triggers_.erase(name); }

void Animator::setBool(const std::string& name, bool value) {
    if (controller_) {
        const AnimParam* p = controller_->parameter(name);
        if (!p || p->type != ParamType::Bool) {
            warnOnce("bool " + name, "has no bool \"" + name + "\"");
            return;
        }
    }
    bools_[name] = value;
}

// A name that was never set reads as false, with no warning.
bool Animator::getBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

std::string Animator::currentState() const {
    return controller_ && state_ >= 0 ? controller_->states[static_cast<size_t>(state_)].name : std::string();
}

// insert reports whether the key is new, so each key is logged once per animator, however many
// frames run into the same problem.
void Animator::warnOnce(const std::string& key, const std::string& line) {
    if (!warned_.insert(key).second) return;
    runtime().log().write("warning: Animator on '" + object().path() + "' (" +
                          (controller.empty() ? std::string("no controller") : "assets/" + controller.path()) + ") " +
                          line);
}

// Remembers the name before anything can fail, so advanceState does not retry a bad controller on
// every call. The old state and the cached targets go, since their indices belong to the old
// controller; triggers_ and bools_ stay.
void Animator::load() {
    loadTried_ = true;
    loadedName_ = controller.name;
    controller_.reset();
    state_ = -1;
    waitsForTrigger_ = false;
    targets_.clear();
    frameTargets_.clear();
    tweenTargets_.clear();
    if (controller.empty()) return;
    const AnimationParse& parse = animationLibrary(runtime()).get(controller);
    if (!parse.controller) {
        runtime().log().write("error: Animator on '" + object().path() + "': " + parse.error);
        return;
    }
    controller_ = parse.controller;
    // Values set before the controller was read (by another component's creation step) win over defaults.
    for (const AnimParam& p : controller_->parameters)
        if (p.type == ParamType::Bool && !bools_.contains(p.name)) bools_[p.name] = p.defaultValue;
}

void Animator::onCreate() {
    load();
    AnimationSystem::of(scene()).add(*this);
}

void Animator::onStart() {
    started_ = true;
    if (controller_) {
        enter(controller_->initial);
        apply();
    }
}

void Animator::onDestroy() { AnimationSystem::of(scene()).remove(*this); }

// Looks the path up again once the cached object is gone. A failed search is not cached, so an
// object that appears later is found, while the warning still comes once.
GameObject* Animator::target(const std::string& path) {
    auto it = targets_.find(path);
    if (it != targets_.end() && it->second) return it->second.get();
    GameObject* found = scene().findPath(path, &object());
    if (!found) {
        warnOnce("target " + path, "finds no object '" + path + "' below '" + object().name() + "'");
        return nullptr;
    }
    targets_[path] = found->ref();
    return found;
}

// Caches by the track's place in the current state, which avoids the lookup by path. The places
// mean something else in another state, so enter empties both caches.
GameObject* Animator::trackTarget(std::vector<ObjectRef>& cache, size_t track, const std::string& path) {
    if (track < cache.size())
        if (GameObject* kept = cache[track].get()) return kept;
    GameObject* found = target(path);
    if (track >= cache.size()) cache.resize(track + 1);
    cache[track] = found ? found->ref() : ObjectRef{};
    return found;
}

void Animator::enter(int state) {
    state_ = state;
    time_ = 0;
    frameTargets_.clear();
    tweenTargets_.clear();
    const AnimState& s = controller_->states[static_cast<size_t>(state)];
    // Read before the new state writes anything, so "current" is the value the objects had on
    // entry, for instance where the previous state's tween left them. A missing target leaves its
    // entry empty.
    entryValues_.assign(s.tweens.size(), {});
    for (size_t i = 0; i < s.tweens.size(); ++i)
        if (GameObject* t = target(s.tweens[i].target)) entryValues_[i] = readProperty(s.tweens[i], *t);
    // A state with nothing to show that only a trigger can end (an idle camera's) costs nothing to apply,
    // and no way out can be taken while no trigger is set: such a frame only moves the state's clock.
    waitsForTrigger_ = s.frames.empty() && s.tweens.empty();
    // A way out by bool or at the end can open without a trigger, so it rules the shortcut out.
    // leaves() reads state_, which is why that is set first.
    for (const AnimTransition& tr : controller_->transitions)
        if (leaves(tr) && tr.trigger.empty()) waitsForTrigger_ = false;
}

// A transition from "any" does not lead back into the state it is already in, which would restart
// it. One that names the same state as both "from" and "to" does.
bool Animator::leaves(const AnimTransition& tr) const {
    return tr.from == state_ || (tr.from < 0 && tr.to != state_);
}

// Goes in the controller's order and takes the first transition whose conditions all hold, so
// earlier ones have priority.
bool Animator::takeTransition() {
    const AnimState& s = controller_->states[static_cast<size_t>(state_)];
    for (const AnimTransition& tr : controller_->transitions) {
        if (!leaves(tr)) continue;
        if (!tr.trigger.empty() && !triggers_.contains(tr.trigger)) continue;
        if (!tr.boolName.empty() && getBool(tr.boolName) != tr.boolValue) continue;
        if (tr.atEnd && time_ < s.length) continue;
        // Used up only when the transition is really taken. If a bool or atEnd still holds it
        // back, the trigger stays set for a later frame, as do other triggers.
        if (!tr.trigger.empty()) triggers_.erase(tr.trigger);
        enter(tr.to);
        return true;
    }
    return false;
}

void Animator::advanceState(float dt) {
    if (!started_) return;
    // A changed controller name is noticed here, not at the moment of assignment: the new
    // controller is loaded and starts from its initial state.
    if (!loadTried_ || !sameText(loadedName_, controller.name)) {
        load();
        if (controller_) enter(controller_->initial);
    }
    if (!controller_) return;
    moveClock(dt);
    if (waitsForTrigger_ && triggers_.empty()) return;  // nothing to show, no way out: apply would do nothing
    // The state reaches its pose for this moment (its last pose when it ends now) before it is left, so a
    // tween always finishes on its final key. One transition a frame: a cycle of states cannot spin.
    apply();
    // The second apply shows the new state's opening pose in the same frame.
    if (takeTransition()) apply();
}

void Animator::apply() {
    const AnimState& s = controller_->states[static_cast<size_t>(state_)];
    if (s.frames.empty() && s.tweens.empty()) return;  // a state that only waits (an idle camera's)
    // With length 0.5 and the clock at 1.2, a looping state shows 0.2 and any other holds 0.5.
    // Length 0 must not reach fmod, which would give NaN.
    const float t = s.loop && s.length > 0 ? std::fmod(time_, s.length) : std::min(time_, s.length);
    for (size_t i = 0; i < s.frames.size(); ++i) {
        const FrameTrack& track = s.frames[i];
        if (GameObject* g = trackTarget(frameTargets_, i, track.target))
            showFrame(track, *g, track.sprites[track.frameAt(t, s.loop)]);
    }
    for (size_t i = 0; i < s.tweens.size(); ++i) {
        const TweenTrack& track = s.tweens[i];
        GameObject* g = trackTarget(tweenTargets_, i, track.target);
        if (!g) continue;
        track.sample(t, entryValues_[i], sampled_);
        // The size differs when a "current" value could not be read or has another shape than the
        // keys. Such a sample is skipped, because writeProperty indexes v without checking.
        if (static_cast<int>(sampled_.size()) == track.arity) writeProperty(track, *g, sampled_);
    }
}

namespace {

Component* componentNamed(GameObject& object, const std::string& type) {
    for (auto& c : object.components())
        if (!c->gone() && c->typeName() == type) return c.get();
    return nullptr;
}

// Takes one number, or the first two of a list: [1, 2, 3] gives 1 and 2. Anything else gives an
// empty result, which leaves "current" without a value.
std::vector<float> numbers(const Json& j) {
    if (j.is_number()) return {j.get<float>()};
    if (j.is_array() && j.size() >= 2 && j[0].is_number() && j[1].is_number()) return {j[0].get<float>(), j[1].get<float>()};
    return {};
}

}  // namespace

std::vector<float> Animator::readProperty(const TweenTrack& track, GameObject& g) {
    switch (track.property) {
        case TweenProperty::Position: return {g.localPosition().x, g.localPosition().y};
        case TweenProperty::Rotation: return {g.localRotation()};
        case TweenProperty::Scale: return {g.localScale().x, g.localScale().y};
        case TweenProperty::OrthographicSize:
            if (auto* cam = g.getComponent<OrthoCamera>()) return {cam->orthographicSize};
            warnOnce("camera " + track.target, "tweens orthographicSize of '" + g.name() + "', which has no OrthoCamera");
            return {};
        case TweenProperty::Field: {
            Component* c = componentNamed(g, track.type);
            // The component is looked up by type name and may lack type information or the field;
            // all three cases end in the one warning below.
            const FieldInfo* f = c && c->typeInfo() ? c->typeInfo()->field(track.field) : nullptr;
            if (!f) {
                warnOnce("field " + track.target + track.type + track.field,
                         "tweens " + track.type + "." + track.field + " of '" + g.name() + "', which has none");
                return {};
            }
            return numbers(f->get(*c));
        }
    }
    return {};
}

void Animator::writeProperty(const TweenTrack& track, GameObject& g, const std::vector<float>& v) {
    // Unchanged values are not written, so a held pose does not count as moving the object every frame.
    switch (track.property) {
        case TweenProperty::Position: {
            // The tween has x and y only, so the object's own z is carried over.
            const Vec3 p = g.localPosition();
            if (p.x != v[0] || p.y != v[1]) g.setLocalPosition({v[0], v[1], p.z});
            return;
        }
        case TweenProperty::Rotation:
            if (g.localRotation() != v[0]) g.setLocalRotation(v[0]);
            return;
        case TweenProperty::Scale:
            if (g.localScale() != Vec2{v[0], v[1]}) g.setLocalScale({v[0], v[1]});
            return;
        case TweenProperty::OrthographicSize:
            if (auto* cam = g.getComponent<OrthoCamera>()) cam->orthographicSize = v[0];
            return;
        case TweenProperty::Field: {
            Component* c = componentNamed(g, track.type);
            const FieldInfo* f = c && c->typeInfo() ? c->typeInfo()->field(track.field) : nullptr;
            if (!f || !f->set) return;
            // A single value is passed as a plain number, not as a list of one, matching what
            // numbers() reads.
            const Json value = v.size() == 1 ? Json(v[0]) : Json::array({v[0], v[1]});
            LoadContext ctx(scene().runtime(), scene(), &g, false);
            // A field may refuse the value by throwing. That becomes one warning, and the
            // remaining tracks still run.
            try {
                f->set(*c, value, ctx);
            } catch (const std::exception& e) {
                warnOnce("set " + track.target + track.type + track.field,
                         "cannot tween " + track.type + "." + track.field + ": " + e.what());
            }
            return;
        }
    }
}

// A SpriteRenderer takes precedence, and when there is one the other components are not looked at.
void Animator::showFrame(const FrameTrack& track, GameObject& g, const SpriteName& sprite) {
    if (auto* sr = g.getComponent<SpriteRenderer>()) {
        if (!(sr->sprite == sprite)) sr->setSprite(sprite);
        return;
    }
    // A UI image: any component with a sprite field.
    for (auto& c : g.components()) {
        if (c->gone() || !c->typeInfo()) continue;
        const FieldInfo* f = c->typeInfo()->field("sprite");
        if (!f || !f->set) continue;
        // Already showing this sprite, so the setter is not run again. Both this return and the
        // one below end the search at the first live component with a settable sprite field.
        if (f->get(*c) == Json(sprite.name)) return;
        LoadContext ctx(scene().runtime(), scene(), &g, false);
        try {
            f->set(*c, Json(sprite.name), ctx);
        } catch (const std::exception& e) {
            warnOnce("frame " + track.target, std::string("cannot show a frame: ") + e.what());
        }
        return;
    }
    warnOnce("frame " + track.target, "finds no SpriteRenderer or image on '" + g.name() + "'");
}

}  // namespace cr
