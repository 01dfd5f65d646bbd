// The scene's physics step: what is built before it, the Box2D step itself, and how poses flow back to the
// objects (true poses for game code, interpolated ones for display).
#include "platform/physics/internal/world_impl.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr::physics {

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
const b2Vec2 kDefaultGravity{0.0f, -9.81f};
}  // namespace

bool Frame::near(const Frame& o) const {
    const float tol = std::max(tolerance, o.tolerance);
    auto close = [tol](b2Vec2 a, b2Vec2 b) { return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol; };
    return close(origin, o.origin) && close(ax, o.ax) && close(ay, o.ay);
}

WorldImpl::WorldImpl(Scene& scene)
    : scene_(scene), runtime_(scene.runtime()), world_(kDefaultGravity), layers_(loadLayerTable(runtime_)) {
    world_.SetContactListener(this);
    world_.SetContactFilter(this);
    world_.SetDestructionListener(this);
    // Box2D would zero every body's force after each step, asleep or not; only a step after a force was added
    // needs that (see step()).
    world_.SetAutoClearForces(false);
}

WorldImpl::~WorldImpl() {
    // Every component has let go of its bodies by now (the scene destroys components before systems).
    world_.SetContactListener(nullptr);
    world_.SetDestructionListener(nullptr);
}

void WorldImpl::log(const std::string& line) const { runtime_.log().write(line); }

WorldImpl* worldOf(Component& c) {
    if (auto* w = c.scene().system<PhysicsWorld>()) return &w->impl();
    c.runtime().log().write("error: " + c.typeName() + " on '" + c.object().path() +
                            "': this scene has no physics world, the component does nothing");
    return nullptr;
}

// Builds queued shapes, then masses (joint springs read them), then joints.
void WorldImpl::buildQueued() {
    dirty_ = false;
    if (retryIdle_) {
        retryIdle_ = false;
        auto idle = std::move(idleJoints_);
        idleJoints_.clear();
        for (auto* j : idle) {
            j->idle = false;
            queueJoint(*j);
        }
    }
    while (!colliderQueue_.empty()) {
        auto queue = std::move(colliderQueue_);
        colliderQueue_.clear();
        for (auto* rec : queue) {
            rec->queued = false;
            buildCollider(*rec);
        }
    }
    for (auto* body : massQueue_) {
        body->massQueued = false;
        recomputeMass(*body);
    }
    massQueue_.clear();
    auto joints = std::move(jointQueue_);
    jointQueue_.clear();
    for (auto* j : joints) {
        j->queued = false;
        buildJoint(*j);
    }
    dirty_ = !colliderQueue_.empty() || !jointQueue_.empty() || !massQueue_.empty();
}

void WorldImpl::prepareFirstStep() {
    if (locked()) return;
    sync();
    // The step would find these pairs itself; finding them now leaves it only shapes added later.
    const_cast<b2ContactManager&>(world_.GetContactManager()).FindNewContacts();
}

namespace {
// Whether the body holds every field of its component as it stands: the usual step changes none. Compared
// as applyBodyFields does, each field with ==, so a field it would apply is never passed over.
bool fieldsApplied(const RigidBody& rb, const BodyRecord& rec) {
    return (rb.bodyType == rec.type) & (rb.mass == rec.mass) & (rb.useAutoMass == rec.autoMass) &
           (rb.gravityScale == rec.gravityScale) & (rb.linearDrag == rec.linearDrag) &
           (rb.angularDrag == rec.angularDrag) & (rb.continuous == rec.continuous) &
           (rb.constraints == rec.constraints) & (rb.interpolate == rec.interpolate);
}
}  // namespace

// Field changes and moves made by game code since the last step reach the bodies here.
void WorldImpl::beforeStep() {
    for (size_t i = active_.size(); i-- > 0;) {
        if (i >= active_.size()) continue;  // a body was switched off meanwhile
        BodyRecord& rec = *active_[i];
        if (!rec.owner->simulated) {
            updateEnabled(rec);
            continue;
        }
        if (!fieldsApplied(*rec.owner, rec)) applyBodyFields(rec);
        if (rec.object->transformVersion() != rec.syncedVersion) teleport(rec);
        // Every shape whose fields were written, and those below the body's own object, whose place may have
        // changed; with no field written, only the latter (kept in the same order).
        if (rec.shapeWritten) {
            rec.shapeWritten = false;
            for (auto* c : rec.colliders) {
                const bool below = c->belowHost != nullptr;
                if (c->fieldsChanged || (below && !c->queued)) pollCollider(*c, below);
            }
        } else {
            for (auto* c : rec.below)
                if (!c->queued) pollCollider(*c, true);
        }
        for (auto* j : rec.joints)
            if (!j->queued && j->owner->liveKnown() &&
                !(jointBuiltAsItStands(*j) && (j->kind == JointKind::Fixed || motorMatches(*j))))
                pollJoint(*j, true);
    }
    // Fixed shapes are looked at only in a step after one of them moved or had a field written: the level has
    // many, and they rarely change.
    if (*fixedChanges_ != fixedChangesSeen_) {
        fixedChangesSeen_ = *fixedChanges_;
        for (auto* c : fixed_) {
            BodyRecord& host = *c->fixedHost;
            if (host.object->transformVersion() != host.syncedVersion) teleport(host);
            if (c->fieldsChanged) pollCollider(*c, false);
        }
    }
    sync();
}

void WorldImpl::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    beforeStep();
    for (auto* rec : interpolated_) {
        rec->prevPosition = rec->body->GetPosition();
        rec->prevAngle = rec->body->GetAngle();
    }
    {
        ScopedTimer solver(runtime_.timings().solverSeconds);
        world_.Step(dt, kVelocityIterations, kPositionIterations);
        // Nothing but an added force or torque makes a body's force non-zero, so without one the clear that
        // Box2D would do here changes nothing.
        if (forcesAdded_) {
            world_.ClearForces();
            forcesAdded_ = false;
        }
    }
    ++steps_;
    lastInvDt_ = 1.0f / dt;
    breakJoints(lastInvDt_);
    writeBack();
    collectReports();
    auto reports = std::move(reports_);
    reports_.clear();
    for (const auto& r : reports) deliver(r);
}

// --- poses ---

void WorldImpl::writeBack() {
    auto moving = [](const BodyRecord* r) {
        return r->activeSlot >= 0 && r->type != BodyType::Static && (r->wasAwake || r->body->IsAwake());
    };
    for (auto* rec : active_) {
        if (rec->type == BodyType::Static) continue;
        const bool awake = rec->body->IsAwake();
        if (!awake && !rec->wasAwake) continue;
        rec->wasAwake = awake;
        if (rec->parent && moving(rec->parent)) continue;  // written with its parent
        writeTree(*rec, -1);
    }
}

// Game code moved a body's object: the body jumps there, keeping its velocity.
void WorldImpl::teleport(BodyRecord& rec) {
    GameObject& o = *rec.object;
    const Vec3 p = o.position();
    const float angle = o.rotation() * kDegToRad;
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(angle)) {
        rec.body->SetTransform({p.x, p.y}, angle);
        rec.body->SetAwake(true);  // a sleeping body put somewhere new must fall from there
    }
    rec.syncedVersion = o.transformVersion();
    rec.prevPosition = rec.body->GetPosition();
    rec.prevAngle = rec.body->GetAngle();
    rec.displaced = false;
    rec.trueLocalKept = false;  // the body moved: its true pose is worked out again at the next write
    // A new scale (or a child moved with the object) changes the shapes in the body's frame.
    for (auto* c : rec.colliders) {
        if (!frameFor(c->owner->object(), rec).near(c->frame)) queueCollider(*c);
        c->syncedVersion = c->owner->object().transformVersion();
    }
}

// Before writing a body, take in moves that game code made to bodies below it, which the write would undo.
void WorldImpl::absorbMoves(BodyRecord& rec) {
    for (auto* d : rec.dependents) {
        if (d->object->transformVersion() != d->syncedVersion) teleport(*d);
        if (!d->dependents.empty()) absorbMoves(*d);  // a wheel has none
    }
}

void WorldImpl::writeTree(BodyRecord& rec, float alpha) {
    if (!rec.dependents.empty()) absorbMoves(rec);
    writePose(rec, alpha);
}

// The shapes on objects below a body's own were moved with it by its pose write: what they show now is in step.
inline void WorldImpl::syncBelow(BodyRecord& rec, unsigned version) {
    for (auto* c : rec.below) c->syncedVersion = c->belowHost->transformVersionBelow(*rec.object, version);
}

// alpha < 0: the true pose; otherwise interpolated bodies show the pose that far between the last two steps.
inline void WorldImpl::placeObject(BodyRecord& rec, float alpha) {
    b2Vec2 pos = rec.body->GetPosition();
    float angle = rec.body->GetAngle();
    const bool shown = alpha >= 0 && rec.interpSlot >= 0;
    if (shown) {
        pos = rec.prevPosition + alpha * (pos - rec.prevPosition);
        angle = rec.prevAngle + alpha * (angle - rec.prevAngle);
    }
    GameObject& o = *rec.object;
    // The depth is the object's own: only the plane position comes from the body.
    const GameObject* parent = o.parent();
    const Vec2 local = parent ? parent->inverseTransformPoint({pos.x, pos.y}) : Vec2{pos.x, pos.y};
    o.setLocalPose({local.x, local.y, o.localPosition().z}, o.localRotationFor(angle * kRadToDeg));
    const unsigned version = o.transformVersion();
    rec.syncedVersion = version;
    rec.displaced = shown;
    if (alpha < 0) {
        rec.trueLocalPosition = o.localPosition();
        rec.trueLocalRotation = o.localRotation();
        rec.trueLocalKept = true;
    }
    if (!rec.below.empty()) syncBelow(rec, version);
}

// A body, then the bodies that hang from it; a wheel, with none below it, is written in place.
void WorldImpl::writePose(BodyRecord& rec, float alpha) {
    placeObject(rec, alpha);
    for (auto* d : rec.dependents) {
        if (d->dependents.empty())
            placeObject(*d, alpha);
        else
            writePose(*d, alpha);
    }
}

void WorldImpl::restoreTruePoses() {
    for (auto* rec : interpolated_) {
        if (!rec->displaced) continue;
        if (rec->object->transformVersion() != rec->syncedVersion) {
            teleport(*rec);
            continue;
        }
        if (!rec->dependents.empty()) absorbMoves(*rec);
        putBackTruePose(*rec);
    }
}

// Neither the body nor anything above it moved since its true pose was written (the versions match), so
// the local pose kept then is the true pose now, bit for bit.
inline void WorldImpl::putBackObject(BodyRecord& rec) {
    GameObject& o = *rec.object;
    o.setLocalPose(rec.trueLocalPosition, rec.trueLocalRotation);
    const unsigned version = o.transformVersion();
    rec.syncedVersion = version;
    rec.displaced = false;
    if (!rec.below.empty()) syncBelow(rec, version);
}

void WorldImpl::putBackTruePose(BodyRecord& rec) {
    if (!rec.trueLocalKept) return writePose(rec, -1);
    putBackObject(rec);
    for (auto* d : rec.dependents) {
        if (d->dependents.empty() && d->trueLocalKept)
            putBackObject(*d);
        else
            putBackTruePose(*d);
    }
}

void WorldImpl::showInterpolated(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    for (auto* rec : interpolated_) {
        if (rec->parent && rec->parent->interpSlot >= 0) continue;  // its parent's write covers it
        if (rec->object->transformVersion() != rec->syncedVersion) {
            teleport(*rec);
            continue;
        }
        if (!rec->displaced && !rec->body->IsAwake()) continue;
        writeTree(*rec, alpha);
    }
}

}  // namespace cr::physics
