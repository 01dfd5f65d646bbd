/*
 * Keeps the physics world informed about each collider. onCreate() offers the collider to the
 * world, and from then on the hooks and setters report through record_. Without a record they
 * change the fields and tell no one. describe() supplies the shape itself, hashGeometry() the
 * values by which a change is noticed.
 */
#include "platform/physics/collider.h"

#include "platform/physics/internal/world_impl.h"

namespace cr {

// Defined here because the header only declares ColliderRecord, and the unique_ptr needs the full
// type to destroy it.
Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::attachRecord(std::unique_ptr<physics::ColliderRecord> record, const physics::WorldKey&) {
    record_ = std::move(record);
}
void Collider::detachRecord(const physics::WorldKey&) { record_.reset(); }

RigidBody* Collider::attachedBody() const {
    for (GameObject* o = &object(); o; o = o->parent())
        if (auto* rb = o->getComponent<RigidBody>()) return rb;
    return nullptr;
}

void Collider::onCreate() {
    // An object without a physics world leaves the collider as it is.
    if (auto* world = physics::worldOf(*this)) world->addCollider(*this);
}

void Collider::onLiveChanged(bool live) {
    if (record_) record_->world->colliderLiveChanged(*this, live);
}

void Collider::onLayerChanged() {
    if (record_) record_->world->colliderLayerChanged(*this);
}

void Collider::onDestroy() {
    if (record_) record_->world->removeCollider(*this);
}

void Collider::refresh() {
    if (record_) record_->world->queueCollider(*record_);
}

void Collider::fieldsChanged() {
    if (record_) record_->world->colliderFieldsWritten(*record_);
}

void Collider::setTrigger(bool trigger) {
    isTrigger_ = trigger;
    refresh();
}

void Collider::setOffset(Vec2 o) {
    offset_ = o;
    refresh();
}

void Collider::setDensity(float d) {
    density_ = d;
    refresh();
}

void Collider::setMaterial(PhysicsMaterialRef m) {
    material_ = std::move(m);
    refresh();
}

void Collider::materialChanged() {
    // Goes straight to the record; no rebuild of the shape is queued here.
    if (record_) record_->world->applyMaterial(*record_);
}

// The inherited offset, which describe() also uses, is not part of this hash.
void BoxCollider::hashGeometry(physics::GeometryHash& h) const {
    h.add(size_);
    h.add(edgeRadius_);
}

void CircleCollider::hashGeometry(physics::GeometryHash& h) const { h.add(radius_); }

void CapsuleCollider::hashGeometry(physics::GeometryHash& h) const {
    h.add(size_);
    h.add(horizontal_);
}

void PolygonCollider::describe(physics::ShapeSink& sink) const {
    std::vector<Vec2> moved;
    moved.reserve(points_.size());
    // The offset goes into a copy, so points_ keeps the values it was given.
    for (Vec2 p : points_) moved.push_back(p + offset());
    sink.polygon(moved);
}

void PolygonCollider::hashGeometry(physics::GeometryHash& h) const {
    // The cast picks the float overload; a bare size_t would be ambiguous between float and bool.
    h.add(static_cast<float>(points_.size()));
    for (Vec2 p : points_) h.add(p);
}

void EdgeChainCollider::describe(physics::ShapeSink& sink) const {
    std::vector<Vec2> moved;
    moved.reserve(points_.size());
    for (Vec2 p : points_) moved.push_back(p + offset());
    sink.chain(moved);
}

// Terrain can be long: the count and both ends stand for the whole line (refresh() after other edits).
void EdgeChainCollider::hashGeometry(physics::GeometryHash& h) const {
    // Moving only the middle one of three points leaves this hash the same.
    h.add(static_cast<float>(points_.size()));
    if (!points_.empty()) {
        h.add(points_.front());
        h.add(points_.back());
    }
}

}  // namespace cr
