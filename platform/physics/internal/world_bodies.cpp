// Rigid bodies: creation from the component, the settings game code changes, switching on and off, mass.
#include <algorithm>
#include <cmath>

#include "platform/physics/internal/world_impl.h"

namespace cr::physics {

namespace {

// Turns RigidBody components into Box2D bodies and keeps the two in step. addBody creates the body
// disabled, links it to the bodies above and below, and lets updateEnabled switch it on;
// removeBody undoes this and passes shapes and dependents on. Changed fields go through
// applyBodyFields, which compares them with the copies in the BodyRecord. Mass changes are only
// queued, and recomputeMass derives the result from the shapes' mass parts. Box2D forbids
// creating, destroying or enabling bodies during its step, so these calls belong outside it.
b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: return b2_staticBody;
    }
    return b2_dynamicBody;
}

float nonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

template <class T>
void eraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Slot lists: O(1) removal, order not kept.
void slotInsert(std::vector<BodyRecord*>& list, BodyRecord& rec, int BodyRecord::*slot) {
    // The record stores its own index in the list, -1 while it is not in it, so a second insert
    // does nothing.
    if (rec.*slot >= 0) return;
    rec.*slot = static_cast<int>(list.size());
    list.push_back(&rec);
}
// Fills the gap with the last record instead of shifting the rest: removing A from [A, B, C] moves
// C to index 0, sets C's slot to 0 and A's to -1.
void slotErase(std::vector<BodyRecord*>& list, BodyRecord& rec, int BodyRecord::*slot) {
    const int i = rec.*slot;
    if (i < 0) return;
    list[i] = list.back();
    list[i]->*slot = i;
    list.pop_back();
    // Must come last: if rec was the last entry itself, the lines above have just written its old
    // index back.
    rec.*slot = -1;
}

}  // namespace

// Starts at `from` itself and passes over a RigidBody that has no record yet, so a result has a
// Box2D body. To search strictly above an object, pass its parent.
BodyRecord* WorldImpl::nearestBodyAbove(const GameObject* from) const {
    for (const GameObject* o = from; o; o = o->parent())
        if (auto* rb = o->getComponent<RigidBody>(); rb && rb->record()) return rb->record();
    return nullptr;
}

void WorldImpl::addBody(RigidBody& rb) {
    GameObject& obj = rb.object();
    auto owned = std::make_unique<BodyRecord>();
    BodyRecord& rec = *owned;
    rec.world = this;
    rec.owner = &rb;
    rec.object = &obj;
    rec.type = rb.bodyType;
    rec.mass = rb.mass;
    rec.autoMass = rb.useAutoMass;
    rec.gravityScale = finiteOr(rb.gravityScale, 1);
    rec.linearDrag = nonNegative(rb.linearDrag);
    rec.angularDrag = nonNegative(rb.angularDrag);
    rec.continuous = rb.continuous;
    rec.interpolate = rb.interpolate;
    rec.constraints = rb.constraints;

    b2BodyDef def;
    def.type = toB2(rec.type);
    const Vec3 p = obj.position();
    def.position = {finiteOr(p.x, 0), finiteOr(p.y, 0)};
    def.angle = finiteOr(obj.rotation() * kDegToRad, 0);
    def.linearVelocity = toB2(rb.pendingVelocity());
    def.angularVelocity = rb.pendingAngularVelocity();
    def.linearDamping = rec.linearDrag;
    def.angularDamping = rec.angularDrag;
    def.gravityScale = rec.gravityScale;
    def.fixedRotation = rec.constraints == BodyConstraints::FreezeRotation;
    def.bullet = rec.continuous;
    def.enabled = false;  // switched on below, which keeps the lists in step
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rec);
    rec.body = world_.CreateBody(&def);
    rec.syncedVersion = obj.transformVersion();
    rec.prevPosition = def.position;
    rec.prevAngle = def.angle;
    // The component owns the record from here; rec stays valid because only the pointer moves.
    // This has to precede the family search, since nearestBodyAbove sees a body only once its
    // component has a record.
    rb.attachRecord(std::move(owned), WorldKey{});

    // Family: the nearest body above, and bodies below that now hang from this one.
    rec.parent = nearestBodyAbove(obj.parent());
    if (rec.parent) rec.parent->dependents.push_back(&rec);
    for (RigidBody* below : obj.getComponentsInChildren<RigidBody>()) {
        BodyRecord* r = below->record();
        // Takes over only bodies whose nearest built body is now this one. With A above C, adding
        // B between them moves C from A's dependents to B's.
        if (below == &rb || !r || nearestBodyAbove(below->object().parent()) != &rec || r->parent == &rec) continue;
        if (r->parent) eraseValue(r->parent->dependents, r);
        r->parent = &rec;
        rec.dependents.push_back(r);
    }
    // Shapes below that belonged to a body further up (or to the level) now belong to this one.
    for (Collider* c : obj.getComponentsInChildren<Collider>())
        if (auto* cr = c->record(); cr && cr->host && cr->host != &rec) {
            const GameObject* o = &c->object();
            RigidBody* nearest = nullptr;
            for (; o && !nearest; o = o->parent()) nearest = o->getComponent<RigidBody>();
            if (nearest == &rb) queueCollider(*cr);
        }
    // Each waiting shape is tried again, whichever body it waits for; buildCollider puts it back
    // if its own body is still absent.
    for (auto* c : waitingColliders_) {
        c->waiting = false;
        queueCollider(*c);
    }
    waitingColliders_.clear();
    for (auto* j : waitingJoints_) {
        j->waiting = false;
        queueJoint(*j);
    }
    waitingJoints_.clear();
    retryIdle_ = !idleJoints_.empty();
    queueMass(rec);
    updateEnabled(rec);
    dirty_ = true;
}

void WorldImpl::removeBody(RigidBody& rb) {
    BodyRecord* rec = rb.record();
    if (!rec) return;
    setInterpolated(*rec, false);
    setActive(*rec, false);
    // A copy, because detachCollider erases from rec->colliders while the loop runs.
    auto colliders = rec->colliders;
    for (auto* c : colliders) {
        detachCollider(*c);
        if (!c->owner->gone()) queueCollider(*c);  // to the next body above, or the level
    }
    // Has to follow the loop: detachCollider queues this body's mass again, and a pointer left in
    // the queue would outlive the record.
    eraseValue(massQueue_, rec);
    for (auto* j : rec->joints) {
        j->a = nullptr;
        if (!j->owner->gone() && !j->waiting) {
            j->waiting = true;
            waitingJoints_.push_back(j);
        }
    }
    rec->joints.clear();
    // Dependents move up one level: with A above B above C, removing B makes C a dependent of A.
    for (auto* d : rec->dependents) {
        d->parent = rec->parent;
        if (rec->parent) rec->parent->dependents.push_back(d);
    }
    if (rec->parent) eraseValue(rec->parent->dependents, rec);
    world_.DestroyBody(rec->body);  // its joints say goodbye
    rb.detachRecord(WorldKey{});
}

void WorldImpl::setActive(BodyRecord& rec, bool on) {
    if (on)
        slotInsert(active_, rec, &BodyRecord::activeSlot);
    else
        slotErase(active_, rec, &BodyRecord::activeSlot);
}

void WorldImpl::setInterpolated(BodyRecord& rec, bool on) {
    if (on) {
        // Only a body that newly joins gets its previous pose reset; doing so on a repeated call
        // would wipe the pose that interpolation starts from.
        if (rec.interpSlot < 0) {
            rec.prevPosition = rec.body->GetPosition();
            rec.prevAngle = rec.body->GetAngle();
        }
        slotInsert(interpolated_, rec, &BodyRecord::interpSlot);
        return;
    }
    if (rec.interpSlot < 0) return;
    if (rec.displaced) {
        slotErase(interpolated_, rec, &BodyRecord::interpSlot);
        writeTree(rec, -1);
        return;
    }
    slotErase(interpolated_, rec, &BodyRecord::interpSlot);
}

// A body takes part in the simulation while its component is live and simulated.
void WorldImpl::updateEnabled(BodyRecord& rec) {
    const bool want = rec.owner->simulated && rec.owner->isLive();
    if (want == rec.body->IsEnabled()) return;
    if (want) {
        // The object may have been moved while the body was off. Pose and fields are brought up to
        // date before SetEnabled, so the first contacts form with current values.
        if (rec.object->transformVersion() != rec.syncedVersion) teleport(rec);
        applyBodyFields(rec);
        rec.body->SetEnabled(true);
        rec.wasAwake = true;
        setActive(rec, true);
        // Needed although applyBodyFields handles the flag too: that call ran before the body had
        // an active slot, so it could not switch interpolation on.
        setInterpolated(rec, rec.interpolate && rec.type != BodyType::Static);
        for (auto* c : rec.colliders) pollCollider(*c, &c->owner->object() != rec.object);
        for (auto* j : rec.joints) pollJoint(*j, j->owner->isLive());  // inside a live change: asked in full
    } else {
        setInterpolated(rec, false);
        rec.body->SetEnabled(false);  // its contacts end now; the end reports follow the next step
        setActive(rec, false);
    }
}

void WorldImpl::applyBodyFields(BodyRecord& rec) {
    RigidBody& rb = *rec.owner;
    b2Body& b = *rec.body;
    if (rb.bodyType != rec.type) {
        rec.type = rb.bodyType;
        b.SetType(toB2(rec.type));
        queueMass(rec);
        setInterpolated(rec, rec.interpolate && rec.type != BodyType::Static && rec.activeSlot >= 0);
    }
    if (rb.mass != rec.mass || rb.useAutoMass != rec.autoMass) {
        rec.mass = rb.mass;
        rec.autoMass = rb.useAutoMass;
        queueMass(rec);
    }
    if (rb.gravityScale != rec.gravityScale) {
        rec.gravityScale = rb.gravityScale;
        b.SetGravityScale(finiteOr(rb.gravityScale, 1));
    }
    // The raw field is remembered and only Box2D gets the cleaned value: a drag of -1 is stored as
    // -1 but sent as 0, so the next look finds no change.
    if (rb.linearDrag != rec.linearDrag) {
        rec.linearDrag = rb.linearDrag;
        b.SetLinearDamping(nonNegative(rb.linearDrag));
    }
    if (rb.angularDrag != rec.angularDrag) {
        rec.angularDrag = rb.angularDrag;
        b.SetAngularDamping(nonNegative(rb.angularDrag));
    }
    if (rb.continuous != rec.continuous) {
        rec.continuous = rb.continuous;
        b.SetBullet(rb.continuous);
    }
    if (rb.constraints != rec.constraints) {
        rec.constraints = rb.constraints;
        b.SetFixedRotation(rb.constraints == BodyConstraints::FreezeRotation);
        queueMass(rec);  // SetFixedRotation resets the mass to the (density-free) fixtures'
    }
    if (rb.interpolate != rec.interpolate) {
        rec.interpolate = rb.interpolate;
        setInterpolated(rec, rec.interpolate && rec.type != BodyType::Static && rec.activeSlot >= 0);
    }
}

void WorldImpl::queueMass(BodyRecord& rec) {
    // A fixed body made for a collider without a RigidBody has no owner and needs no mass. The
    // flag keeps a body in the queue once, however many shapes change.
    if (!rec.owner || rec.massQueued) return;
    rec.massQueued = true;
    massQueue_.push_back(&rec);
    dirty_ = true;
}

// The colliders' shapes give the centre and the spread; the mass is the field's unless useAutoMass.
void WorldImpl::recomputeMass(BodyRecord& rec) {
    if (!rec.owner || rec.body->GetType() != b2_dynamicBody) return;
    float m = 0, inertia = 0;
    b2Vec2 center{0, 0};
    for (const auto* c : rec.colliders) {
        const float d = std::isfinite(c->density) && c->density > 0 ? c->density : 0;
        const float cm = c->massPart.mass * d;
        if (!(cm > 0)) continue;
        center += cm * c->massPart.center;
        m += cm;
        // Inertia is taken about the body's origin, as SetMassData expects, so the parts add up
        // without a shift.
        inertia += c->massPart.inertia * d;
    }
    const float wanted = rec.autoMass ? m : (std::isfinite(rec.mass) && rec.mass > 0 ? rec.mass : 1.0f);
    b2MassData md;
    if (m > 0) {
        center *= 1.0f / m;
        // Scales the sum to the wanted mass and keeps its distribution. Parts of 1 kg at x 0 and 3
        // kg at x 2 give m 4 and centre 1.5; with a mass field of 2, k is 0.5 and the inertia
        // halves too.
        const float k = wanted > 0 ? wanted / m : 1.0f;
        md.mass = m * k;
        md.center = center;
        md.I = inertia * k;
    } else {
        md.mass = wanted > 0 ? wanted : 1.0f;
        md.center = {0, 0};
        md.I = md.mass * 0.05f;  // a small disc, so a shapeless body still turns
    }
    // Box2D wants a positive inertia about the centre of mass.
    const float aboutCenter = md.I - md.mass * b2Dot(md.center, md.center);
    const float least = md.mass * 1e-6f;
    // Raises an inertia that came out too small: a 2 kg body gets at least 2e-6 about its centre.
    if (!(aboutCenter > least)) md.I = md.mass * b2Dot(md.center, md.center) + least;
    rec.body->SetMassData(&md);
}

}  // namespace cr::physics
