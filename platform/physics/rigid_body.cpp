/*
 * Gives game code a body component that works both with and without a simulated body. While
 * record_ is set, calls go to the Box2D body behind it. Without it, velocities wait in pending
 * members, the pose comes from the game object and forces are dropped. The component asks the
 * world to add it on creation and to remove it on destruction, and the world attaches and detaches
 * the record.
 */
#include "platform/physics/rigid_body.h"

#include <cmath>

#include "platform/physics/internal/world_impl.h"

namespace cr {

namespace {
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

// The component owns the record from here on, until detachRecord() frees it.
void RigidBody::attachRecord(std::unique_ptr<physics::BodyRecord> record, const physics::WorldKey&) {
    record_ = std::move(record);
}
void RigidBody::detachRecord(const physics::WorldKey&) { record_.reset(); }

void RigidBody::onCreate() {
    if (auto* world = physics::worldOf(*this)) world->addBody(*this);
}

void RigidBody::onLiveChanged(bool) {
    if (record_) record_->world->updateEnabled(*record_);
}

void RigidBody::onDestroy() {
    if (record_) record_->world->removeBody(*this);
}

Vec2 RigidBody::velocity() const {
    return record_ ? physics::fromB2(record_->body->GetLinearVelocity()) : pendingVelocity_;
}

void RigidBody::setVelocity(Vec2 v) {
    // One bad component rejects the whole vector and the old velocity stays.
    if (!finite(v)) return;
    if (record_)
        record_->body->SetLinearVelocity(physics::toB2(v));
    else
        pendingVelocity_ = v;
}

// The body and the pending member both hold radians per second, so one conversion serves both.
// Setting 90 stores about 1.571 and reads back as 90.
float RigidBody::angularVelocity() const {
    return (record_ ? record_->body->GetAngularVelocity() : pendingAngularVelocity_) * kRadToDeg;
}

void RigidBody::setAngularVelocity(float degPerSec) {
    if (!std::isfinite(degPerSec)) return;
    if (record_)
        record_->body->SetAngularVelocity(degPerSec * kDegToRad);
    else
        pendingAngularVelocity_ = degPerSec * kDegToRad;
}

// With a record the pose comes from the body, because the object may be shown at an interpolated
// place between steps.
Vec2 RigidBody::position() const {
    return record_ ? physics::fromB2(record_->body->GetPosition()) : object().position().xy();
}

float RigidBody::rotation() const { return record_ ? record_->body->GetAngle() * kRadToDeg : object().rotation(); }

// The field is stored first, so it holds the new value when the world applies the fields and is
// kept even when there is no body yet. The setters below follow the same order.
void RigidBody::setBodyType(BodyType type) {
    bodyType = type;
    if (record_) record_->world->applyBodyFields(*record_);
}
void RigidBody::setMass(float kg) {
    mass = kg;
    if (record_) record_->world->applyBodyFields(*record_);
}
void RigidBody::setGravityScale(float scale) {
    gravityScale = scale;
    if (record_) record_->world->applyBodyFields(*record_);
}
void RigidBody::setLinearDrag(float drag) {
    linearDrag = drag;
    if (record_) record_->world->applyBodyFields(*record_);
}
void RigidBody::setAngularDrag(float drag) {
    angularDrag = drag;
    if (record_) record_->world->applyBodyFields(*record_);
}
void RigidBody::setConstraints(BodyConstraints c) {
    constraints = c;
    if (record_) record_->world->applyBodyFields(*record_);
}
void RigidBody::setContinuous(bool on) {
    continuous = on;
    if (record_) record_->world->applyBodyFields(*record_);
}
void RigidBody::setInterpolate(bool on) {
    interpolate = on;
    if (record_) record_->world->applyBodyFields(*record_);
}

// Goes through updateEnabled() as onLiveChanged() does, since both decide whether the body takes
// part at all.
void RigidBody::setSimulated(bool on) {
    simulated = on;
    if (record_) record_->world->updateEnabled(*record_);
}

// The enabled test is needed because a disabled Box2D body can still carry its awake flag.
bool RigidBody::isAwake() const { return record_ && record_->body->IsEnabled() && record_->body->IsAwake(); }

void RigidBody::addForce(Vec2 f) {
    if (!record_ || !finite(f)) return;
    // The true wakes a sleeping body, which would otherwise ignore the force.
    record_->body->ApplyForceToCenter(physics::toB2(f), true);
    record_->world->forceAdded();
}

void RigidBody::addRelativeForce(Vec2 local) {
    if (!record_ || !finite(local)) return;
    // Turns the force from the body's axes to the world's: on a body rotated by 90 degrees, (1, 0)
    // pushes along (0, 1).
    record_->body->ApplyForceToCenter(record_->body->GetWorldVector(physics::toB2(local)), true);
    record_->world->forceAdded();
}

void RigidBody::addTorque(float torque) {
    if (!record_ || !std::isfinite(torque)) return;
    record_->body->ApplyTorque(torque, true);
    record_->world->forceAdded();
}

// Both vectors are in world coordinates. A force that does not pass through the centre of mass
// also turns the body.
void RigidBody::addForceAtPosition(Vec2 f, Vec2 point) {
    if (!record_ || !finite(f) || !finite(point)) return;
    record_->body->ApplyForce(physics::toB2(f), physics::toB2(point), true);
    record_->world->forceAdded();
}

// An impulse changes the velocity at once and does not wait for the next step as a force does, so
// forceAdded() is not called.
void RigidBody::addImpulse(Vec2 impulse) {
    if (record_ && finite(impulse)) record_->body->ApplyLinearImpulseToCenter(physics::toB2(impulse), true);
}

float RigidBody::getMass() const {
    // Zero for other types matches Box2D, where static and kinematic bodies have no mass.
    if (!record_) return bodyType == BodyType::Dynamic ? mass : 0.0f;
    record_->world->sync();
    return record_->body->GetMass();
}

Vec2 RigidBody::worldCenterOfMass() const {
    if (!record_) return object().position().xy();
    record_->world->sync();
    return physics::fromB2(record_->body->GetWorldCenter());
}

}  // namespace cr
