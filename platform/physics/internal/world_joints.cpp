// Joints: built lazily between the joint's own body and its connected body, rebuilt when their anchors
// or bodies change, motors applied at once, and broken joints removed after the step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/internal/world_impl.h"

namespace cr::physics {

namespace {

// Takes out every occurrence and keeps the order of the rest. A value that is not in the list
// changes nothing, so callers need not look first.
template <class T>
void eraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Fields hold degrees per second and Box2D takes radians: 180 becomes about 3.14. An infinite or
// NaN speed becomes 0.
float radPerSec(float degPerSec) { return std::isfinite(degPerSec) ? degPerSec * kDegToRad : 0.0f; }
// A negative, infinite or NaN torque becomes 0: the motor may then be enabled but has nothing to
// push with.
float torqueOf(const JointMotor& m) { return std::isfinite(m.maxMotorTorque) && m.maxMotorTorque > 0 ? m.maxMotorTorque : 0; }

}  // namespace

// Only makes the record and queues it. The Box2D joint comes later from buildJoint, since either
// body may not exist yet.
void WorldImpl::addJoint(Joint& j) {
    auto rec = std::make_unique<JointRecord>();
    rec->world = this;
    rec->owner = &j;
    rec->id = nextJointId_++;
    // A joint that is neither a wheel nor a hinge is treated as Fixed. The kind decides which
    // static casts are valid later on.
    rec->kind = dynamic_cast<WheelJoint*>(&j) ? JointKind::Wheel
                : dynamic_cast<HingeJoint*>(&j) ? JointKind::Hinge
                                                : JointKind::Fixed;
    // The reference outlives the move: ownership passes to the component, but the record stays at
    // the same address.
    JointRecord& kept = *rec;
    j.attachRecord(std::move(rec), WorldKey{});
    queueJoint(kept);
}

// The flag keeps a record in the queue at most once, however many fields are written before the
// next sync(). Without dirty_ set, sync() would not look at the queue.
void WorldImpl::queueJoint(JointRecord& rec) {
    if (rec.queued) return;
    rec.queued = true;
    jointQueue_.push_back(&rec);
    dirty_ = true;
}

// Leaves rec.a and the entry in its joints list alone, so the record stays tied to its own body
// for a rebuild. Box2D reports only joints that go with a body to SayGoodbye, so the pointers are
// cleared here.
void WorldImpl::destroyJoint(JointRecord& rec) {
    if (rec.joint) world_.DestroyJoint(rec.joint);
    rec.joint = nullptr;
    rec.b = nullptr;
}

void WorldImpl::detachJointFromBody(JointRecord& rec) {
    if (rec.a) eraseValue(rec.a->joints, &rec);
    rec.a = nullptr;
}

// The component owns the record and detachRecord frees it, so that call comes last: the body's
// list and the three queues hold raw pointers that must be gone by then.
void WorldImpl::removeJoint(Joint& j) {
    JointRecord* rec = j.record();
    if (!rec) return;
    destroyJoint(*rec);
    detachJointFromBody(*rec);
    eraseValue(jointQueue_, rec);
    eraseValue(waitingJoints_, rec);
    eraseValue(idleJoints_, rec);
    j.detachRecord(WorldKey{});
}

// Switching off destroys only the Box2D joint; the record stays, and going live again queues it
// for a fresh build.
void WorldImpl::jointLiveChanged(Joint& j, bool live) {
    JointRecord* rec = j.record();
    if (!rec) return;
    if (live)
        queueJoint(*rec);
    else
        destroyJoint(*rec);
}

// The spring of a wheel from frequency and damping ratio, for the two bodies' combined mass.
float WorldImpl::wheelStiffness(const JointRecord& rec, float& damping) const {
    const JointSuspension& s = static_cast<const WheelJoint&>(*rec.owner).suspension;
    float stiffness = 0;
    damping = 0;
    const float f = std::isfinite(s.frequency) ? std::max(0.0f, s.frequency) : 0.0f;
    const float ratio = std::isfinite(s.dampingRatio) ? std::max(0.0f, s.dampingRatio) : 0.0f;
    // The spring depends on both masses, so rec.a and rec.b must be set before the call. With a
    // reduced mass of 1, frequency 2 and ratio 0.7 give a stiffness of about 158 and a damping of
    // about 17.6. A frequency of 0 leaves both at 0, which means no spring.
    if (f > 0 && rec.a && rec.b) b2LinearStiffness(stiffness, damping, f, ratio, rec.a->body, rec.b->body);
    return stiffness;
}

// Ends in one of three main states: waiting (no body of its own), idle (no usable connected body)
// or built. The old joint goes first, so the early exits after that leave nothing behind in Box2D.
void WorldImpl::buildJoint(JointRecord& rec) {
    Joint& j = *rec.owner;
    if (j.gone() || !j.isLive()) return;
    destroyJoint(rec);
    RigidBody* own = j.object().getComponent<RigidBody>();
    BodyRecord* a = own ? own->record() : nullptr;
    // A RigidBody that has no record yet waits silently; the error is only for an object without
    // one. The waiting flag keeps repeated attempts from logging or listing the joint twice.
    if (!a) {  // its body comes later
        detachJointFromBody(rec);
        if (!rec.waiting) {
            rec.waiting = true;
            waitingJoints_.push_back(&rec);
            if (!own)
                log("error: " + j.typeName() + " on '" + j.object().path() +
                    "' needs a RigidBody on its own object; it holds nothing until one is added");
        }
        return;
    }
    // Registers with the body only when the body changed; otherwise each rebuild would add the
    // joint to its list again, and breakJoints would meet it twice.
    if (rec.a != a) {
        detachJointFromBody(rec);
        rec.a = a;
        a->joints.push_back(&rec);
    }
    // The fields are copied before the connected body is examined, so an idle joint also compares
    // as up to date and pollJoint does not queue it again at each poll.
    const MotorFields m = motorFields(rec);
    rec.connected = j.connectedBody.weak();
    rec.anchor = j.anchor;
    rec.autoConfigure = j.autoConfigureConnectedAnchor;
    rec.useMotor = m.useMotor;
    rec.motor = m.motor;
    rec.suspension = m.suspension;
    RigidBody* other = j.connectedBody.get();
    BodyRecord* b = other ? other->record() : nullptr;
    if (!b || b == a) {
        if (b == a) log("error: " + j.typeName() + " on '" + j.object().path() + "' is connected to its own body");
        rec.connectedAnchor = j.connectedAnchor;
        if (!rec.idle) {
            rec.idle = true;
            idleJoints_.push_back(&rec);
        }
        return;
    }
    rec.idle = false;
    rec.b = b;
    // Anchors in the bodies' frames; the bodies' true poses (not a displayed, interpolated one).
    const Vec2 sa = j.object().lossyScale(), sb = other->object().lossyScale();
    // Box2D bodies have no scale, so it is multiplied into the anchor: (0.5, 0) on an object
    // scaled by 2 becomes (1, 0).
    const b2Vec2 localA{j.anchor.x * sa.x, j.anchor.y * sa.y};
    b2Vec2 localB;
    if (j.autoConfigureConnectedAnchor) {
        // Takes the point on the other body that lies under this anchor now, so the new joint
        // starts without pulling. The field gets it back in unscaled units (3 at scale 2 is stored
        // as 1.5), and a zero scale stores 0 instead of dividing. Writing the field directly
        // avoids the rebuild its setter would queue.
        localB = b->body->GetLocalPoint(a->body->GetWorldPoint(localA));
        j.connectedAnchor = {sb.x != 0 ? localB.x / sb.x : 0, sb.y != 0 ? localB.y / sb.y : 0};
    } else {
        localB = {j.connectedAnchor.x * sb.x, j.connectedAnchor.y * sb.y};
    }
    rec.connectedAnchor = j.connectedAnchor;
    if (!(std::isfinite(localA.x) && std::isfinite(localA.y) && std::isfinite(localB.x) && std::isfinite(localB.y))) {
        log("error: " + j.typeName() + " on '" + j.object().path() + "' has an anchor that is not a number");
        rec.b = nullptr;
        return;
    }
    // Makes the present relative rotation the zero: with A at 10 degrees and B at 40, a hinge
    // starts at angle 0 and a weld keeps the 30 degrees between them.
    const float referenceAngle = b->body->GetAngle() - a->body->GetAngle();
    b2Joint* made = nullptr;
    switch (rec.kind) {
        case JointKind::Wheel: {
            b2WheelJointDef d;
            d.bodyA = a->body;
            d.bodyB = b->body;
            d.localAnchorA = localA;
            d.localAnchorB = localB;
            // The axis is in the frame of the joint's own body. 90 degrees gives (0, 1), which is
            // also the fallback for an angle that is not finite.
            const float axis = std::isfinite(m.suspension.angle) ? m.suspension.angle * kDegToRad : 0.5f * b2_pi;
            d.localAxisA = {std::cos(axis), std::sin(axis)};
            d.enableMotor = m.useMotor;
            d.motorSpeed = radPerSec(m.motor.motorSpeed);
            d.maxMotorTorque = torqueOf(m.motor);
            d.stiffness = wheelStiffness(rec, d.damping);
            // SayGoodbye finds the record through this pointer when Box2D destroys the joint
            // itself.
            d.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
            made = world_.CreateJoint(&d);
            break;
        }
        case JointKind::Hinge: {
            b2RevoluteJointDef d;
            d.bodyA = a->body;
            d.bodyB = b->body;
            d.localAnchorA = localA;
            d.localAnchorB = localB;
            d.referenceAngle = referenceAngle;
            d.enableMotor = m.useMotor;
            d.motorSpeed = radPerSec(m.motor.motorSpeed);
            d.maxMotorTorque = torqueOf(m.motor);
            d.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
            made = world_.CreateJoint(&d);
            break;
        }
        case JointKind::Fixed: {
            b2WeldJointDef d;
            d.bodyA = a->body;
            d.bodyB = b->body;
            d.localAnchorA = localA;
            d.localAnchorB = localB;
            d.referenceAngle = referenceAngle;
            d.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
            made = world_.CreateJoint(&d);
            break;
        }
    }
    rec.joint = made;
}

// Motor and suspension take effect at once; a new suspension axis needs a new joint.
void WorldImpl::applyMotor(JointRecord& rec) {
    // The joint holds what the record says, and Box2D's setters ignore a value they already have (nothing
    // wakes), so an unchanged motor needs nothing, built or not.
    if (motorMatches(rec)) return;
    const MotorFields m = motorFields(rec);
    // Nothing to set yet, and buildJoint reads the fields afresh. Keeping the values here lets
    // motorMatches end the next unchanged call early.
    if (!rec.joint) {
        if (rec.kind == JointKind::Wheel || rec.kind == JointKind::Hinge) {
            rec.useMotor = m.useMotor;
            rec.motor = m.motor;
            rec.suspension = m.suspension;
        }
        return;
    }
    if (rec.kind == JointKind::Wheel) {
        auto* w = static_cast<b2WheelJoint*>(rec.joint);
        // The rebuild copies the motor and spring as well, so returning early loses no other
        // change.
        if (m.suspension.angle != rec.suspension.angle) {
            queueJoint(rec);
            return;
        }
        if (!(m.suspension == rec.suspension)) {
            rec.suspension = m.suspension;
            float damping = 0;
            const float stiffness = wheelStiffness(rec, damping);
            w->SetStiffness(stiffness);
            w->SetDamping(damping);
            w->GetBodyA()->SetAwake(true);  // a resting car sinks or rises to its new spring
            w->GetBodyB()->SetAwake(true);
        }
        // The joint holds what the record says, so only the values that changed are handed on (Box2D would
        // pass the others over itself).
        if (m.useMotor != rec.useMotor) w->EnableMotor(m.useMotor);
        if (!(m.motor.motorSpeed == rec.motor.motorSpeed)) w->SetMotorSpeed(radPerSec(m.motor.motorSpeed));
        if (!(m.motor.maxMotorTorque == rec.motor.maxMotorTorque)) w->SetMaxMotorTorque(torqueOf(m.motor));
    } else if (rec.kind == JointKind::Hinge) {
        auto* h = static_cast<b2RevoluteJoint*>(rec.joint);
        h->EnableMotor(m.useMotor);
        h->SetMotorSpeed(radPerSec(m.motor.motorSpeed));
        h->SetMaxMotorTorque(torqueOf(m.motor));
    }
    // Copied only after the comparisons above have used the old values. The suspension was taken
    // in the wheel branch, and a hinge has none.
    rec.useMotor = m.useMotor;
    rec.motor = m.motor;
}

// Catches fields written directly instead of through the setters. A queued joint is skipped
// because its rebuild reads everything anyway.
void WorldImpl::pollJoint(JointRecord& rec, bool live) {
    if (rec.queued || !live) return;
    if (!jointBuiltAsItStands(rec)) {
        queueJoint(rec);
        return;
    }
    if (rec.kind != JointKind::Fixed) applyMotor(rec);
}

// A joint whose reaction force went above its break force this step is taken off its object.
void WorldImpl::breakJoints(float invDt) {
    broken_.clear();
    for (auto* rec : active_) {
        for (auto* j : rec->joints) {
            if (!j->joint || !j->b) continue;
            const float limit = j->owner->breakForce;
            // Written this way round so that a NaN limit, like an infinite one, means unbreakable.
            if (!(limit < std::numeric_limits<float>::infinity())) continue;
            b2Body* other = j->b->body;
            // Box2D does not solve a joint with a disabled body or between two sleeping ones, so
            // its force could be left over from an earlier step.
            if (!other->IsEnabled() || (!rec->body->IsAwake() && !other->IsAwake())) continue;
            // The solver's impulse times invDt: at 50 steps a second an impulse of 3 is 150, which
            // breaks a limit of 100. A force equal to the limit holds.
            if (j->joint->GetReactionForce(invDt).Length() > limit) broken_.push_back(j);
        }
    }
    if (broken_.empty()) return;
    // Creation order, so the order of removal does not depend on how active_ happens to be
    // arranged.
    std::sort(broken_.begin(), broken_.end(), [](auto* x, auto* y) { return x->id < y->id; });
    // Removing a joint frees its record, so the owners are copied out and broken_ is emptied
    // before the first remove().
    std::vector<Joint*> owners;
    for (auto* j : broken_) owners.push_back(j->owner);
    broken_.clear();
    for (auto* owner : owners) owner->remove();
}

// Box2D destroyed a joint with one of its bodies.
void WorldImpl::SayGoodbye(b2Joint* joint) {
    auto* rec = reinterpret_cast<JointRecord*>(joint->GetUserData().pointer);
    if (!rec) return;
    // Box2D is freeing the joint, so a later destroyJoint must not find it here.
    rec->joint = nullptr;
    rec->b = nullptr;
    if (rec->a && !rec->owner->gone() && !rec->idle) {  // its connected body went: it holds nothing now
        rec->idle = true;
        idleJoints_.push_back(rec);
    }
}

void WorldImpl::SayGoodbye(b2Fixture* fixture) {
    if (auto* rec = recordOf(fixture)) eraseValue(rec->fixtures, fixture);
}

}  // namespace cr::physics
