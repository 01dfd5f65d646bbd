/*
 * Passes a joint component's lifecycle, field writes and readings on to the physics world.
 * onCreate has the world attach a record, and later calls go through it: without a record, setters
 * only store their field and the force, angle and speed readings return zero. Changes of body or
 * anchor queue a rebuild, while motor and suspension changes go to applyMotor at once.
 */
#include "platform/physics/joints.h"

#include "platform/physics/internal/world_impl.h"

namespace cr {

// Defined here because JointRecord is incomplete in the header, and the unique_ptr needs the whole
// type to delete it.
Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::attachRecord(std::unique_ptr<physics::JointRecord> record, const physics::WorldKey&) {
    record_ = std::move(record);
}
void Joint::detachRecord(const physics::WorldKey&) { record_.reset(); }

void Joint::onCreate() {
    if (auto* world = physics::worldOf(*this)) world->addJoint(*this);
}

void Joint::onLiveChanged(bool live) {
    if (record_) record_->world->jointLiveChanged(*this, live);
}

void Joint::onDestroy() {
    if (record_) record_->world->removeJoint(*this);
}

void Joint::markForRebuild() {
    if (record_) record_->world->queueJoint(*record_);
}

void Joint::motorChanged() {
    if (record_) record_->world->applyMotor(*record_);  // an unchanged motor costs it a compare
}

void Joint::setConnectedBody(RigidBody* rb) {
    connectedBody = rb ? rb->object().refTo(rb) : Ref<RigidBody>{};
    markForRebuild();
}

void Joint::setAnchor(Vec2 a) {
    anchor = a;
    markForRebuild();
}

void Joint::setConnectedAnchor(Vec2 a) {
    connectedAnchor = a;
    markForRebuild();
}

void Joint::setAutoConfigureConnectedAnchor(bool on) {
    autoConfigureConnectedAnchor = on;
    markForRebuild();
}

// Needs no rebuild: breakJoints reads the field itself after each step.
void Joint::setBreakForce(float newtons) { breakForce = newtons; }

RigidBody* Joint::body() const { return object().getComponent<RigidBody>(); }

// Builds what waits first, so a joint asked about right after its creation or a change gives a
// current answer. While the world is locked, sync() does nothing and the present state counts.
bool Joint::isBuilt() const {
    if (!record_) return false;
    record_->world->sync();
    return record_->joint != nullptr;
}

Vec2 Joint::reactionForce() const {
    if (!isBuilt()) return {};
    // Box2D keeps an impulse; the inverse step turns it into a force, so 0.2 at 50 steps a second
    // reads as 10.
    return physics::fromB2(record_->joint->GetReactionForce(record_->world->lastInverseStep()));
}

float WheelJoint::jointSpeed() const {
    if (!isBuilt()) return 0;
    return static_cast<b2WheelJoint*>(record()->joint)->GetJointAngularSpeed() * kRadToDeg;
}

void WheelJoint::setUseMotor(bool on) {
    useMotor = on;
    motorChanged();
}

void WheelJoint::setMotor(JointMotor m) {
    motor = m;
    motorChanged();
}

// Frequency and damping change the existing joint; a new angle makes applyMotor queue a rebuild.
void WheelJoint::setSuspension(JointSuspension s) {
    suspension = s;
    motorChanged();
}

void HingeJoint::setUseMotor(bool on) {
    useMotor = on;
    motorChanged();
}

void HingeJoint::setMotor(JointMotor m) {
    motor = m;
    motorChanged();
}

float HingeJoint::jointAngle() const {
    if (!isBuilt()) return 0;
    return static_cast<b2RevoluteJoint*>(record()->joint)->GetJointAngle() * kRadToDeg;
}

float HingeJoint::jointSpeed() const {
    if (!isBuilt()) return 0;
    return static_cast<b2RevoluteJoint*>(record()->joint)->GetJointSpeed() * kRadToDeg;
}

}  // namespace cr
