#include "platform/physics/joints.h"

#include "platform/physics/internal/world_impl.h"

namespace cr {

Joint::Joint() = default;
Joint::~Joint() = default;

physics::WorldImpl* Joint::world() const { return world_; }

void Joint::onCreate() {
    world_ = physics::worldOf(*this);
    if (world_) world_->addJoint(*this);
}

void Joint::onLiveChanged(bool live) {
    if (record_) world_->jointLiveChanged(*this, live);
}

void Joint::onDestroy() {
    if (record_) world_->removeJoint(*this);
    world_ = nullptr;
}

void Joint::markForRebuild() {
    if (record_) world_->queueJoint(*record_);
}

void Joint::motorChanged() {
    if (record_) world_->applyMotor(*record_);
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

void Joint::setBreakForce(float newtons) { breakForce = newtons; }

RigidBody* Joint::body() const { return object().getComponent<RigidBody>(); }

bool Joint::isBuilt() const {
    if (!record_) return false;
    world_->sync();
    return record_->joint != nullptr;
}

Vec2 Joint::reactionForce() const {
    if (!isBuilt()) return {};
    return physics::fromB2(record_->joint->GetReactionForce(world_->lastInverseStep()));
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
