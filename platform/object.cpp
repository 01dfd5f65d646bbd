#include "platform/object.h"

#include <algorithm>

#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

bool isGone(const GameObject& object) { return object.destroyed(); }

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

// A component kept alive elsewhere after its object is freed must read as gone, not reach freed memory.
GameObject::~GameObject() {
    for (auto& c : components_) c->object_ = nullptr;
}

void GameObject::setLayer(int layer) {
    layer = std::clamp(layer, 0, 31);
    if (layer == layer_) return;
    layer_ = layer;
    for (auto& c : components_)
        if (!c->gone()) c->onLayerChanged();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    refreshLive();
}

// Tells every component below this object whether it now receives calls.
void GameObject::refreshLive() {
    for (auto& c : components_) c->refreshLive();
    for (auto& child : children_) child->refreshLive();
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (auto& c : children_)
        if (!c->destroyed_ && c->name_ == name) return c.get();
    return nullptr;
}

std::string GameObject::path() const {
    std::string p = "/" + name_;
    for (const GameObject* o = parent_; o; o = o->parent_) p = "/" + o->name_ + p;
    return p;
}

// Objects below read a move through the sum of counts up their chain; only watchers are told.
void GameObject::bumpWatchers() {
    if (moveWatch_) ++*moveWatch_;
    for (auto& c : children_)
        if (c->watchersBelow_ > 0) c->bumpWatchers();
}

void GameObject::watchMoves(std::shared_ptr<unsigned> counter) {
    const int change = (counter ? 1 : 0) - (moveWatch_ ? 1 : 0);
    moveWatch_ = std::move(counter);
    if (change) countWatchers(change);
}

void GameObject::countWatchers(int change) {
    for (GameObject* o = this; o; o = o->parent_) o->watchersBelow_ += change;
}

void GameObject::parentChanged(unsigned versionBefore) {
    ownMoves_ += versionBefore + 1 - transformVersion();  // wraps like every count: only equality is asked
}

void GameObject::setLocalScale(Vec2 s) {
    localScale_ = s;
    unitScale_ = s.x == 1 && s.y == 1;
    transformChanged();
}

// The same values rotated() works out each time, kept until the next turn. The turn back is the turn by the
// negated angle: the cosine is even and the sine odd, bit for bit, in the maths library for every finite angle
// (checked over all floats), so it needs no call of its own; an infinite or NaN angle still gets one.
void GameObject::workOutTurn() const {
    const float on = localRotation_ * kDegToRad;
    turn_ = {std::cos(on), std::sin(on)};
    if (std::isfinite(on)) [[likely]] {
        unturn_ = {turn_.c, -turn_.s};
    } else {
        const float back = -localRotation_ * kDegToRad;
        unturn_ = {turn_.c, std::sin(back)};
    }
    turnKnown_ = true;
}

// The walks up a chain of three or more objects (the header has the shorter ones inline).
float GameObject::rotationFar() const {
    const Vec2 ps = parent_->lossyScale();
    const float sign = (ps.x * ps.y < 0) ? -1.0f : 1.0f;  // a mirrored parent turns its children the other way
    return parent_->rotation() + sign * localRotation_;
}

Vec3 GameObject::positionFar() const {
    const Vec2 p = parent_->transformPoint(localPosition_.xy());
    return {p.x, p.y, parent_->position().z + localPosition_.z};
}

void GameObject::setPosition(Vec3 world) {
    if (!parent_) {
        setLocalPosition(world);
        return;
    }
    const Vec2 local = parent_->inverseTransformPoint(world.xy());
    setLocalPosition({local.x, local.y, world.z - parent_->position().z});
}

void GameObject::setRotation(float worldDeg) { setLocalRotation(localRotationFor(worldDeg)); }

float GameObject::localRotationForFar(float worldDeg) const {
    const Vec2 ps = parent_->lossyScale();
    const float sign = (ps.x * ps.y < 0) ? -1.0f : 1.0f;
    return sign * (worldDeg - parent_->rotation());
}

void GameObject::attach(std::shared_ptr<Component> component) {
    component->object_ = this;
    component->objectGone_ = destroyed_;
    const Component& attached = *component;  // the dynamic type, read without a call inside typeid
    component->type_ = scene_->runtime().registry().find(std::type_index(typeid(attached)));
    components_.push_back(component);
    scene_->registerComponent(component);
}

}  // namespace cr
