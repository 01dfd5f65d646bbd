#pragma once
// Colliders: the shapes of a rigid body, or fixed shapes of the level when no RigidBody sits on their object
// or above it. Sizes and points are in the object's local space (its scale applies); `offset` moves the
// shape within it. A collider of a hidden object, or a disabled one, takes part in no contact.
// Its collision layer is its own object's layer; setLayer takes effect at once.
//
// Every field is written through its setter (scene files and scripts write them through the same calls),
// so the world hears of each change and never compares the fields of a shape every step. The shape setters
// and the scene writes take effect before the next step when the value differs; setTrigger, setOffset,
// setDensity, setMaterial and refresh() rebuild the shape before the next step.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics_material.h"

namespace cr {

class RigidBody;

namespace physics {
struct ColliderRecord;
class WorldKey;  // only the world makes one

// Where a collider describes its shape, in its object's local coordinates.
class ShapeSink {
public:
    virtual ~ShapeSink() = default;
    virtual void box(Vec2 center, Vec2 size, float edgeRadius) = 0;
    virtual void circle(Vec2 center, float radius) = 0;
    virtual void capsule(Vec2 center, Vec2 size, bool horizontal) = 0;
    virtual void polygon(const std::vector<Vec2>& points) = 0;  // any simple polygon; split into convex parts
    virtual void chain(const std::vector<Vec2>& points) = 0;    // open line, left to right, solid from above
};

// A running hash of the values a shape is built from, so the world can tell a field was changed.
struct GeometryHash {
    uint64_t value = 1469598103934665603ull;
    // Inline: it runs for a shape each time one of its fields was written.
    void add(float f) {
        uint32_t bits;
        static_assert(sizeof bits == sizeof f);
        std::memcpy(&bits, &f, sizeof bits);
        value = (value ^ bits) * 1099511628211ull;  // a word at a time
    }
    void add(Vec2 v) { add(v.x), add(v.y); }
    void add(bool b) { add(b ? 1.0f : 0.0f); }
};
}  // namespace physics

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // The nearest RigidBody on this object or above it (null: a fixed shape of the level).
    RigidBody* attachedBody() const;

    bool isTrigger() const { return isTrigger_; }  // reports only, no collision response
    Vec2 offset() const { return offset_; }
    float density() const { return density_; }  // kg/m², used when the body takes its mass from its shapes
    const PhysicsMaterialRef& material() const { return material_; }  // null: friction 0.4, bounciness 0

    void setTrigger(bool trigger);
    void setOffset(Vec2 offset);
    void setDensity(float density);
    void setMaterial(PhysicsMaterialRef material);
    // Rebuilds the shape from the fields before the next step, whether or not they changed.
    void refresh();

    // A field was written (by a scene or a script, or a shape setter): the world compares it before the
    // next step and rebuilds, reweighs or refits only what differs.
    void fieldsChanged();
    // Scene writes: the value goes in and the world is told, with no rebuild when it is unchanged.
    void writeTrigger(bool trigger) { isTrigger_ = trigger, fieldsChanged(); }
    void writeOffset(Vec2 o) { offset_ = o, fieldsChanged(); }
    void writeDensity(float d) { density_ = d, fieldsChanged(); }
    void writeMaterial(PhysicsMaterialRef m) { material_ = std::move(m), fieldsChanged(); }

    // --- platform ---
    void onCreate() override;
    void onLiveChanged(bool live) override;
    void onLayerChanged() override;
    void onDestroy() override;
    virtual void describe(physics::ShapeSink& sink) const = 0;
    virtual void hashGeometry(physics::GeometryHash& hash) const = 0;
    physics::ColliderRecord* record() const { return record_.get(); }
    // The world hands the collider its record when it takes the shape in and ends it when it lets it go.
    void attachRecord(std::unique_ptr<physics::ColliderRecord> record, const physics::WorldKey&);
    void detachRecord(const physics::WorldKey&);

private:
    friend class PhysicsMaterial;  // tells its users when the friction or bounciness changes
    void materialChanged();

    std::unique_ptr<physics::ColliderRecord> record_;
    bool isTrigger_ = false;
    Vec2 offset_{};
    float density_ = 1;
    PhysicsMaterialRef material_;
};

class BoxCollider : public Collider {
public:
    Vec2 size() const { return size_; }
    float edgeRadius() const { return edgeRadius_; }  // rounds the corners, growing the box by this much on every side
    void setSize(Vec2 size) { size_ = size, fieldsChanged(); }
    void setEdgeRadius(float r) { edgeRadius_ = r, fieldsChanged(); }
    void describe(physics::ShapeSink& sink) const override { sink.box(offset(), size_, edgeRadius_); }
    void hashGeometry(physics::GeometryHash& h) const override;

private:
    Vec2 size_{1, 1};
    float edgeRadius_ = 0;
};

class CircleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r, fieldsChanged(); }
    void describe(physics::ShapeSink& sink) const override { sink.circle(offset(), radius_); }
    void hashGeometry(physics::GeometryHash& h) const override;

private:
    float radius_ = 0.5f;
};

// A box with round ends: `size` is the full width and height; the round ends are on the long axis
// (top and bottom, or left and right when horizontal).
class CapsuleCollider : public Collider {
public:
    Vec2 size() const { return size_; }
    bool horizontal() const { return horizontal_; }
    void setSize(Vec2 size) { size_ = size, fieldsChanged(); }
    void setHorizontal(bool h) { horizontal_ = h, fieldsChanged(); }
    void describe(physics::ShapeSink& sink) const override { sink.capsule(offset(), size_, horizontal_); }
    void hashGeometry(physics::GeometryHash& h) const override;

private:
    Vec2 size_{0.5f, 1};
    bool horizontal_ = false;
};

// Any simple polygon (either winding); a concave one is split into convex parts.
class PolygonCollider : public Collider {
public:
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points) { points_ = std::move(points), fieldsChanged(); }
    void describe(physics::ShapeSink& sink) const override;
    void hashGeometry(physics::GeometryHash& h) const override;

private:
    std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// Terrain: an open line through `points`, listed left to right; bodies rest on it from above.
class EdgeChainCollider : public Collider {
public:
    const std::vector<Vec2>& points() const { return points_; }
    // The whole line is rebuilt: a new list may differ anywhere, not just in its count or ends.
    void setPoints(std::vector<Vec2> points) { points_ = std::move(points), refresh(); }
    void describe(physics::ShapeSink& sink) const override;
    void hashGeometry(physics::GeometryHash& h) const override;  // count and ends only

private:
    std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

}  // namespace cr
