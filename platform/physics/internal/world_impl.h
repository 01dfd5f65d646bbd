#pragma once
// Inside the physics: the Box2D world of one scene and the records that tie our components to Box2D
// bodies, fixtures and joints. Only platform/physics/*.cpp include this header.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_layers.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/rigid_body.h"

namespace cr {
class Scene;
class Runtime;
}  // namespace cr

namespace cr::physics {

struct ColliderRecord;
struct JointRecord;
class WorldImpl;

// Proof that the caller is the world: only WorldImpl can make one. The public physics headers take it on the
// calls that hand a component its record, so they need no friendship with the world and name none of it.
class WorldKey {
    WorldKey() = default;
    friend class WorldImpl;
};

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

// Maps a collider's local coordinates into its body's frame.
struct Frame {
    b2Vec2 origin{0, 0}, ax{1, 0}, ay{0, 1};
    float tolerance = 1e-5f;  // world coordinates far from the origin carry rounding of their own
    b2Vec2 apply(Vec2 p) const { return origin + p.x * ax + p.y * ay; }
    float scale() const { return std::max(ax.Length(), ay.Length()); }
    bool mirrored() const { return b2Cross(ax, ay) < 0; }
    bool near(const Frame& o) const;
};

struct BodyRecord {
    WorldImpl* world = nullptr;  // the world that made the record
    b2Body* body = nullptr;
    RigidBody* owner = nullptr;  // null: the fixed body that carries one collider without a RigidBody
    GameObject* object = nullptr;
    unsigned syncedVersion = 0;  // the object's transformVersion when its pose last matched the body
    BodyRecord* parent = nullptr;           // nearest body above (written before this one)
    std::vector<BodyRecord*> dependents;    // bodies whose nearest body above is this one
    std::vector<ColliderRecord*> colliders;
    std::vector<ColliderRecord*> below;     // those of them on objects below the body's own
    std::vector<JointRecord*> joints;       // joints on this body's own object
    int activeSlot = -1;  // index in WorldImpl::active_ while simulated
    int interpSlot = -1;  // index in WorldImpl::interpolated_
    bool massQueued = false;
    bool displaced = false;  // the object shows an interpolated pose
    bool wasAwake = true;
    bool shapeWritten = false;  // a field of one of its colliders was written since the last step looked
    b2Vec2 prevPosition{0, 0};
    float prevAngle = 0;
    // The object's local pose as the last true-pose write left it: while the body has not moved since,
    // putting the true pose back after an interpolated one is a copy, not a new conversion.
    Vec3 trueLocalPosition{};
    float trueLocalRotation = 0;
    bool trueLocalKept = false;
    // Values of the owner's fields as applied to the body.
    BodyType type = BodyType::Static;
    float mass = 0;
    bool autoMass = false;
    float gravityScale = 1, linearDrag = 0, angularDrag = 0;
    bool continuous = false, interpolate = false;
    BodyConstraints constraints = BodyConstraints::None;
};

struct MassPart {
    float mass = 0;  // at density 1
    b2Vec2 center{0, 0};
    float inertia = 0;  // about the body origin
};

struct ColliderRecord {
    WorldImpl* world = nullptr;  // the world that made the record
    Collider* owner = nullptr;
    uint32_t id = 0;  // creation order: contact reports and queries are sorted by it
    int layer = 0;
    BodyRecord* host = nullptr;
    // The collider's object when it lies below its body's object (null on the body's own object): a pose
    // write of the body re-reads the versions of these shapes only.
    const GameObject* belowHost = nullptr;
    std::unique_ptr<BodyRecord> fixedHost;  // its own static body when no RigidBody is above
    std::vector<b2Fixture*> fixtures;
    Frame frame;
    unsigned syncedVersion = 0;
    MassPart massPart;
    bool queued = false;   // waiting to be (re)built
    bool fieldsChanged = false;  // a field was written since the world last compared them
    bool waiting = false;  // its RigidBody exists but has no body yet
    bool silent = false;   // being destroyed: its contacts end without reports
    int fixedSlot = -1;
    // Values of the owner's fields as built.
    bool trigger = false;
    float density = 1;
    uint64_t geometry = 0;
    PhysicsMaterialRef material;
};

enum class JointKind { Wheel, Hinge, Fixed };

struct JointRecord {
    WorldImpl* world = nullptr;  // the world that made the record
    Joint* owner = nullptr;
    JointKind kind = JointKind::Fixed;
    uint32_t id = 0;
    b2Joint* joint = nullptr;
    BodyRecord* a = nullptr;  // the body on the joint's own object, once known
    BodyRecord* b = nullptr;
    bool queued = false;
    bool waiting = false;  // no body on its own object yet
    bool idle = false;     // built nothing: no connected body (with a body) yet
    // Values of the owner's fields as built.
    std::weak_ptr<RigidBody> connected;
    Vec2 anchor{}, connectedAnchor{};
    bool autoConfigure = true;
    bool useMotor = false;
    JointMotor motor;
    JointSuspension suspension;
};

// Whether the joint was built from its fields as they stand (the connected body, the anchors).
inline bool jointBuiltAsItStands(const JointRecord& rec) {
    const Joint& j = *rec.owner;
    const std::weak_ptr<RigidBody>& target = j.connectedBody.weak();
    return !target.owner_before(rec.connected) && !rec.connected.owner_before(target) && j.anchor == rec.anchor &&
           j.autoConfigureConnectedAnchor == rec.autoConfigure &&
           (rec.autoConfigure || j.connectedAnchor == rec.connectedAnchor);
}

// The motor fields of a joint component, whatever its kind.
struct MotorFields {
    bool useMotor = false;
    JointMotor motor;
    JointSuspension suspension;
};
inline MotorFields motorFields(const JointRecord& rec) {
    if (rec.kind == JointKind::Wheel) {
        auto& w = static_cast<const WheelJoint&>(*rec.owner);
        return {w.useMotor, w.motor, w.suspension};
    }
    if (rec.kind == JointKind::Hinge) {
        auto& h = static_cast<const HingeJoint&>(*rec.owner);
        return {h.useMotor, h.motor, {}};
    }
    return {};
}

// Whether the record holds the motor fields as they stand: the car writes its motors every step, mostly to
// what they already are.
inline bool motorMatches(const JointRecord& rec) {
    const MotorFields m = motorFields(rec);
    return m.useMotor == rec.useMotor && m.motor == rec.motor && m.suspension == rec.suspension;
}

// A contact report, delivered after the step.
struct Report {
    enum Kind { CollisionBegin, TriggerBegin, TriggerEnd } kind;
    std::weak_ptr<GameObject> receiver, other, otherBody;
    Vec2 point{}, normal{};
    float relativeSpeed = 0;
};

class WorldImpl final : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
public:
    explicit WorldImpl(Scene& scene);
    ~WorldImpl() override;
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    Scene& scene() const { return scene_; }
    Runtime& runtime() const { return runtime_; }
    b2World& world() { return world_; }
    const LayerTable& layers() const { return layers_; }
    long steps() const { return steps_; }
    void log(const std::string& line) const;

    // --- bodies ---
    void addBody(RigidBody& rb);
    void removeBody(RigidBody& rb);
    void updateEnabled(BodyRecord& rec);  // simulated and live → enabled
    void applyBodyFields(BodyRecord& rec);

    // --- colliders ---
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderLiveChanged(Collider& c, bool live);
    void colliderLayerChanged(Collider& c);
    void queueCollider(ColliderRecord& rec);
    // A field of a built collider was written; the world compares its fields before the next step.
    void colliderFieldsWritten(ColliderRecord& rec) {
        rec.fieldsChanged = true;
        if (rec.host) rec.host->shapeWritten = true;
        if (rec.fixedHost) ++*fixedChanges_;
    }
    void applyMaterial(ColliderRecord& rec);

    // --- joints ---
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    void jointLiveChanged(Joint& j, bool live);
    void queueJoint(JointRecord& rec);
    void applyMotor(JointRecord& rec);

    // Builds whatever waits to be built; runs before every step and before reads (every step's motor
    // reads too, so the usual case, nothing waiting, costs a test).
    void sync() {
        if (dirty_ && !locked()) buildQueued();
    }
    bool locked() { return world_.IsLocked(); }
    // A force or torque was added to a body: the next step ends by clearing forces.
    void forceAdded() { forcesAdded_ = true; }
    // Before the first step: builds what waits and pairs the new shapes in the broad phase, as the first
    // step would (a long ground pairs its thousands of edges once).
    void prepareFirstStep();

    // --- the frame ---
    void restoreTruePoses();
    void step(float dt);
    void showInterpolated(float alpha);

    std::vector<Collider*> overlapCircle(Vec2 center, float radius, uint32_t mask);
    PhysicsMaterialRef loadMaterial(const std::string& name);  // throws FieldError
    float lastInverseStep() const { return lastInvDt_; }

private:
    struct Pair {
        uint32_t a = 0, b = 0;  // collider ids, a < b
        int count = 0;          // touching Box2D contacts between the two colliders
        bool trigger = false;
        bool reported = false;  // its begin report went out and no end since
        bool began = false;     // became touching since the last delivery
        bool queued = false;
        bool flipped = false;   // changed between trigger and collision while touching
        bool flippedFromTrigger = false;
        Vec2 point{}, normal{};  // normal from a towards b
        float speed = 0;
    };

    // b2ContactListener, b2ContactFilter, b2DestructionListener
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    static ColliderRecord* recordOf(b2Fixture* f) {
        return reinterpret_cast<ColliderRecord*>(f->GetUserData().pointer);
    }
    static uint64_t pairKey(uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; }
    void queuePair(uint64_t key, Pair& p);

    void buildQueued();
    // bodies
    BodyRecord* nearestBodyAbove(const GameObject* from) const;  // from `from` itself upwards
    void setActive(BodyRecord& rec, bool on);
    void setInterpolated(BodyRecord& rec, bool on);
    void teleport(BodyRecord& rec);
    void queueMass(BodyRecord& rec);
    void recomputeMass(BodyRecord& rec);
    void absorbMoves(BodyRecord& rec);
    void writeTree(BodyRecord& rec, float alpha);
    void writePose(BodyRecord& rec, float alpha);
    void placeObject(BodyRecord& rec, float alpha);
    void putBackTruePose(BodyRecord& rec);
    void putBackObject(BodyRecord& rec);
    void syncBelow(BodyRecord& rec, unsigned version);
    // colliders
    bool buildCollider(ColliderRecord& rec);
    void detachCollider(ColliderRecord& rec);
    void destroyFixtures(ColliderRecord& rec);
    Frame frameFor(const GameObject& colliderObject, const BodyRecord& host) const;
    void pollCollider(ColliderRecord& rec, bool checkFrame);
    uint64_t geometryOf(const Collider& c) const;
    // joints
    void buildJoint(JointRecord& rec);
    void destroyJoint(JointRecord& rec);
    void pollJoint(JointRecord& rec, bool live);  // live: the joint's isLive(), as the caller may know it
    void detachJointFromBody(JointRecord& rec);
    float wheelStiffness(const JointRecord& rec, float& damping) const;
    // the step
    void beforeStep();
    void breakJoints(float invDt);
    void writeBack();
    void collectReports();
    void deliver(const Report& r);

    Scene& scene_;
    Runtime& runtime_;
    b2World world_;
    bool forcesAdded_ = false;
    LayerTable layers_;
    long steps_ = 0;
    float lastInvDt_ = 50;

    std::vector<BodyRecord*> active_;        // simulated bodies with a RigidBody
    std::vector<BodyRecord*> interpolated_;  // active, moving and interpolated
    std::vector<ColliderRecord*> fixed_;     // built colliders on their own static body
    // Bumped when a fixed shape's object moves or one of its fields is written (and when the list changes):
    // a step that finds it unchanged skips the fixed shapes altogether.
    std::shared_ptr<unsigned> fixedChanges_ = std::make_shared<unsigned>(1);
    unsigned fixedChangesSeen_ = 0;
    std::vector<ColliderRecord*> colliderQueue_, waitingColliders_;
    std::vector<JointRecord*> jointQueue_, waitingJoints_, idleJoints_;
    std::vector<BodyRecord*> massQueue_;
    std::vector<ColliderRecord*> byId_{nullptr};  // index = collider id; null once destroyed
    uint32_t nextJointId_ = 1;
    bool dirty_ = false;
    bool retryIdle_ = false;

    std::unordered_map<uint64_t, Pair> pairs_;
    std::vector<uint64_t> changedPairs_;
    std::vector<Report> reports_;
    std::vector<JointRecord*> broken_;

    std::unordered_map<std::string, PhysicsMaterialRef> materials_;
};

// The world of the scene a component lives in; null (with a log line) when the scene has no physics.
WorldImpl* worldOf(Component& c);

}  // namespace cr::physics
