#pragma once
// Colliders: the shapes of a rigid body, or fixed shapes of the level when no RigidBody sits on their object
// or above it. Sizes and points are in the object's local space (its scale applies); `offset` moves the
// shape within it. A collider of a hidden object, or a disabled one, takes part in no contact.
// Its collision layer is its own object's layer; setLayer takes effect at once.
//
// Fields may be written directly: the world notices before the next step (for a shape on a body that is
// simulated, or a fixed shape). After editing a point list in place, call refresh().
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
    // Inline: it runs for every shape of every simulated body every step.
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
    bool isTrigger = false;  // reports only, no collision response
    Vec2 offset{};
    float density = 1;       // kg/m², used when the body takes its mass from its shapes
    PhysicsMaterialRef material;  // null: friction 0.4, bounciness 0

    Collider();
    ~Collider() override;

    // The nearest RigidBody on this object or above it (null: a fixed shape of the level).
    RigidBody* attachedBody() const;

    void setTrigger(bool trigger);
    void setOffset(Vec2 offset);
    void setDensity(float density);
    void setMaterial(PhysicsMaterialRef material);
    // Rebuilds the shape from the fields now (after editing a point list in place).
    void refresh();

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
};

class BoxCollider : public Collider {
public:
    Vec2 size{1, 1};
    float edgeRadius = 0;  // rounds the corners, growing the box by this much on every side
    void describe(physics::ShapeSink& sink) const override { sink.box(offset, size, edgeRadius); }
    void hashGeometry(physics::GeometryHash& h) const override;
};

class CircleCollider : public Collider {
public:
    float radius = 0.5f;
    void describe(physics::ShapeSink& sink) const override { sink.circle(offset, radius); }
    void hashGeometry(physics::GeometryHash& h) const override;
};

// A box with round ends: `size` is the full width and height; the round ends are on the long axis
// (top and bottom, or left and right when horizontal).
class CapsuleCollider : public Collider {
public:
    Vec2 size{0.5f, 1};
    bool horizontal = false;
    void describe(physics::ShapeSink& sink) const override { sink.capsule(offset, size, horizontal); }
    void hashGeometry(physics::GeometryHash& h) const override;
};

// Any simple polygon (either winding); a concave one is split into convex parts.
class PolygonCollider : public Collider {
public:
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    void describe(physics::ShapeSink& sink) const override;
    void hashGeometry(physics::GeometryHash& h) const override;
};

// Terrain: an open line through `points`, listed left to right; bodies rest on it from above.
class EdgeChainCollider : public Collider {
public:
    std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
    void describe(physics::ShapeSink& sink) const override;
    void hashGeometry(physics::GeometryHash& h) const override;  // count and ends only: call refresh()
};

}  // namespace cr
