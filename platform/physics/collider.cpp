#include "platform/physics/collider.h"

#include "platform/physics/internal/world_impl.h"

namespace cr {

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

void Collider::setTrigger(bool trigger) {
    isTrigger = trigger;
    refresh();
}

void Collider::setOffset(Vec2 o) {
    offset = o;
    refresh();
}

void Collider::setDensity(float d) {
    density = d;
    refresh();
}

void Collider::setMaterial(PhysicsMaterialRef m) {
    material = std::move(m);
    refresh();
}

void Collider::materialChanged() {
    if (record_) record_->world->applyMaterial(*record_);
}

void BoxCollider::hashGeometry(physics::GeometryHash& h) const {
    h.add(size);
    h.add(edgeRadius);
}

void CircleCollider::hashGeometry(physics::GeometryHash& h) const { h.add(radius); }

void CapsuleCollider::hashGeometry(physics::GeometryHash& h) const {
    h.add(size);
    h.add(horizontal);
}

void PolygonCollider::describe(physics::ShapeSink& sink) const {
    std::vector<Vec2> moved;
    moved.reserve(points.size());
    for (Vec2 p : points) moved.push_back(p + offset);
    sink.polygon(moved);
}

void PolygonCollider::hashGeometry(physics::GeometryHash& h) const {
    h.add(static_cast<float>(points.size()));
    for (Vec2 p : points) h.add(p);
}

void EdgeChainCollider::describe(physics::ShapeSink& sink) const {
    std::vector<Vec2> moved;
    moved.reserve(points.size());
    for (Vec2 p : points) moved.push_back(p + offset);
    sink.chain(moved);
}

// Terrain can be long: the count and both ends stand for the whole line (refresh() after other edits).
void EdgeChainCollider::hashGeometry(physics::GeometryHash& h) const {
    h.add(static_cast<float>(points.size()));
    if (!points.empty()) {
        h.add(points.front());
        h.add(points.back());
    }
}

}  // namespace cr
