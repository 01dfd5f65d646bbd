#pragma once
// GameObject: a named, tagged node of a scene with a layer, a shown/hidden flag, a transform, children
// and components. Objects are owned by their parent (or the scene for roots); others hold Ref<GameObject>.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace cr {

class Scene;

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Scene& scene() const { return *scene_; }
    ObjectRef ref() { return ObjectRef(shared_from_this()); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // Collision layer 0..31; a change reaches the physics at once.
    int layer() const { return layer_; }
    void setLayer(int layer);

    // Shown/hidden. A hidden object's components, and its children's, get no calls.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    bool destroyed() const { return destroyed_; }

    // --- hierarchy ---
    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    GameObject* findChild(std::string_view name) const;  // direct child by name
    // Full path from the scene root, "/Car/Armor_0".
    std::string path() const;

    // --- transform: local values relative to the parent; rotation in degrees, counter-clockwise ---
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        transformChanged();
    }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float deg) {
        localRotation_ = deg;
        turnKnown_ = false;
        transformChanged();
    }
    // Both at once: the object and everything below it hear of one change, not two.
    void setLocalPose(Vec3 p, float deg) {
        localPosition_ = p;
        localRotation_ = deg;
        turnKnown_ = false;
        transformChanged();
    }
    Vec2 localScale() const { return localScale_; }
    void setLocalScale(Vec2 s);

    // The world reads below are inline for an object at the top of the scene or just below one (the car, its
    // wheels, the camera): the same arithmetic in the same order as the walk up a longer chain, which the rest
    // go through.
    Vec3 position() const {  // world
        if (!parent_) return localPosition_;
        if (!parent_->parent_) {
            const Vec2 p = parent_->toParentSpace(localPosition_.xy());
            return {p.x, p.y, parent_->localPosition_.z + localPosition_.z};
        }
        return positionFar();
    }
    void setPosition(Vec3 world);
    float rotation() const {  // world
        if (!parent_) return localRotation_;
        if (!parent_->parent_) return parent_->localRotation_ + parent_->mirrorSign() * localRotation_;
        return rotationFar();
    }
    void setRotation(float worldDeg);
    float localRotationFor(float worldDeg) const {  // the local rotation that shows worldDeg
        if (!parent_) return worldDeg;
        if (!parent_->parent_) return parent_->mirrorSign() * (worldDeg - parent_->localRotation_);
        return localRotationForFar(worldDeg);
    }
    Vec2 lossyScale() const {
        Vec2 s = localScale_;
        for (const GameObject* o = parent_; o; o = o->parent_) s = {s.x * o->localScale_.x, s.y * o->localScale_.y};
        return s;
    }
    Vec2 transformPoint(Vec2 local) const {  // local → world
        const Vec2 inParent = toParentSpace(local);
        return parent_ ? parent_->transformPoint(inParent) : inParent;
    }
    Vec2 inverseTransformPoint(Vec2 world) const {  // world → local
        if (!parent_) return fromParentSpace(world);
        if (!parent_->parent_) return fromParentSpace(parent_->fromParentSpace(world));
        return fromParentSpace(parent_->inverseTransformPoint(world));
    }
    // Changes with every transform change of this object or of one above it, so systems can tell when game
    // code moved an object. It is the sum of each object's own count up the chain: a move costs one
    // increment, not a walk over everything below.
    unsigned transformVersion() const {
        unsigned v = ownMoves_;
        for (const GameObject* o = parent_; o; o = o->parent_) v += o->ownMoves_;
        return v;
    }
    // The same, for an object known to be below `ancestor` whose version is `ancestorVersion`: the walk up
    // stops there (a body's pose write re-reads the versions of the shapes below it).
    unsigned transformVersionBelow(const GameObject& ancestor, unsigned ancestorVersion) const {
        unsigned v = 0;
        for (const GameObject* o = this; o; o = o->parent_) {
            if (o == &ancestor) return v + ancestorVersion;
            v += o->ownMoves_;
        }
        return v;  // not below it after all: the whole chain is summed
    }
    // A counter bumped too whenever this object or one above it moves: the physics world keeps one for its
    // fixed shapes, so that a step in which none of them moved looks at none of them.
    void watchMoves(std::shared_ptr<unsigned> counter);

    // --- components ---
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->gone()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->gone()) out.push_back(t);
        return out;
    }
    // On this object and its descendants, depth first (hidden ones included when includeHidden).
    template <class T>
    T* getComponentInChildren(bool includeHidden = true) const {
        if (!includeHidden && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->getComponentInChildren<T>(includeHidden)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeHidden = true) const {
        std::vector<T*> out;
        collectInChildren(out, includeHidden);
        return out;
    }
    template <class T>
    Ref<T> refTo(T* component) const {
        for (auto& c : components_)
            if (c.get() == component) return Ref<T>(std::static_pointer_cast<T>(c));
        return {};
    }

    // Adds a component. During play it gets its creation step at once and its start-up step before
    // its first per-frame step.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    void attach(std::shared_ptr<Component> component);
    // Re-evaluates which components below this object are live (used after building from data).
    void refreshLive();

private:
    friend class Scene;
    friend class Component;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeHidden) const {
        if (!includeHidden && !activeInHierarchy()) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (auto& child : children_) child->collectInChildren(out, includeHidden);
    }
    void transformChanged() {
        ++ownMoves_;
        if (watchersBelow_ > 0) [[unlikely]]
            bumpWatchers();
    }
    void bumpWatchers();
    void countWatchers(int change);  // on this object and every one above it
    // Moved under another parent: the version goes on from where it was, so no one sees an old value again.
    void parentChanged(unsigned versionBefore);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec2 localScale_{1, 1};
    unsigned ownMoves_ = 0;
    std::shared_ptr<unsigned> moveWatch_;
    int watchersBelow_ = 0;  // objects with a move watch in this branch, this one included
    // Cosine and sine of the local rotation and of its negation, worked out on first use after a turn:
    // conversions between world and local run many times a frame between turns.
    struct Turn {
        float c = 1, s = 0;
        Vec2 apply(Vec2 v) const { return {v.x * c - v.y * s, v.x * s + v.y * c}; }
    };
    mutable Turn turn_, unturn_;
    mutable bool turnKnown_ = false;
    bool unitScale_ = true;  // localScale_ is (1, 1): dividing by it changes nothing, so it is skipped
    void knowTurn() const {
        if (!turnKnown_) workOutTurn();
    }
    void workOutTurn() const;
    // One level of the transform: this object's local space to its parent's, and back.
    Vec2 toParentSpace(Vec2 local) const {
        const Vec2 scaled{local.x * localScale_.x, local.y * localScale_.y};
        knowTurn();
        return turn_.apply(scaled) + localPosition_.xy();
    }
    Vec2 fromParentSpace(Vec2 inParent) const {
        knowTurn();
        const Vec2 r = unturn_.apply(inParent - localPosition_.xy());
        if (unitScale_) return r;
        return {localScale_.x != 0 ? r.x / localScale_.x : 0, localScale_.y != 0 ? r.y / localScale_.y : 0};
    }
    // -1 when this object's scale, with those above it, mirrors: its children then turn the other way.
    float mirrorSign() const {
        const Vec2 s = lossyScale();
        return (s.x * s.y < 0) ? -1.0f : 1.0f;
    }
    Vec3 positionFar() const;
    float rotationFar() const;
    float localRotationForFar(float worldDeg) const;
};

// The direct child of that name as a reference; empty when the parent or the child is missing.
inline ObjectRef childRef(const ObjectRef& parent, std::string_view name) {
    GameObject* child = parent ? parent->findChild(name) : nullptr;
    return child ? child->ref() : ObjectRef{};
}

}  // namespace cr
