// Colliders: turning a component's shape into Box2D fixtures on its body (or on a fixed body of its own),
// watching its fields, and materials.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cerrno>

#include "platform/asset_source.h"
#include "platform/physics/convex_split.h"
#include "platform/physics/internal/world_impl.h"
#include "platform/runtime.h"

namespace cr::physics {

namespace {

// Gives colliders their Box2D fixtures and keeps these matching the components' fields. A new or
// changed collider is queued; buildCollider then finds its host, either the nearest RigidBody's
// body or a fixed body of its own, records frame and settings, and has the collider describe
// itself to a FixtureBuilder. The pieces are mapped into the host's frame and add to the mass part
// that recomputeMass reads. Later pollCollider compares the recorded values with the fields and
// either queues a rebuild or applies the cheaper change. Fixtures have to be detached before the
// body that carries them is destroyed.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kWeld = 0.5f * b2_linearSlop;  // Box2D merges polygon corners closer than this

template <class T>
void eraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The convex hull of up to b2_maxPolygonVertices corners, counter-clockwise; false when it is too
// small for Box2D (which asserts on degenerate polygons).
bool safeHull(const b2Vec2* in, int n, std::vector<b2Vec2>& hull) {
    std::vector<b2Vec2> pts;
    for (int i = 0; i < n; ++i) {
        if (!finite(in[i])) return false;
        bool dup = false;
        // Drops a corner closer than 2 * kWeld, which is one b2_linearSlop, to an earlier one.
        // That is twice Box2D's own welding distance, so Set finds nothing left to merge and
        // cannot fall below three corners.
        for (auto& q : pts) dup = dup || b2DistanceSquared(q, in[i]) < 4 * kWeld * kWeld;
        if (!dup) pts.push_back(in[i]);
    }
    if (pts.size() < 3 || pts.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    std::sort(pts.begin(), pts.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](b2Vec2 o, b2Vec2 a, b2Vec2 b) { return b2Cross(a - o, b - o); };
    hull.assign(2 * pts.size(), {});
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The upper half, walked right to left. t keeps the lower half from being popped, and the walk
    // ends on the first corner again, which is why the last entry is cut off below: a unit square
    // stores five entries and keeps four.
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    hull.resize(k - 1);
    if (hull.size() < 3) return false;
    float area = 0;
    for (size_t i = 0; i < hull.size(); ++i) area += b2Cross(hull[i], hull[(i + 1) % hull.size()]);
    // Refuses slivers: a triangle 0.02 m wide and 0.0008 m high has an area of 8e-6 m² and is
    // dropped.
    return area * 0.5f > 1e-5f;
}

// Builds one collider's fixtures on its host body, in the body's frame.
class FixtureBuilder final : public ShapeSink {
public:
    // The record's host, frame, material and trigger flag must be set before a shape is described,
    // because the fixtures are made from them.
    explicit FixtureBuilder(ColliderRecord& rec) : rec_(rec) {}
    bool madeAny() const { return made_; }

    void box(Vec2 center, Vec2 size, float edgeRadius) override {
        if (!(size.x > 0 && size.y > 0)) return;
        const Vec2 h = size * 0.5f;
        const b2Vec2 corners[4] = {at(center + Vec2{-h.x, -h.y}), at(center + Vec2{h.x, -h.y}),
                                   at(center + Vec2{h.x, h.y}), at(center + Vec2{-h.x, h.y})};
        // Only the radius needs scaling here, as the corners went through the frame already. It
        // rounds outwards from the box, and the area it adds is not counted in the mass.
        polygonShape(corners, 4, edgeRadius > 0 ? edgeRadius * rec_.frame.scale() : 0, nullptr);
    }

    void circle(Vec2 center, float radius) override {
        const float r = radius * rec_.frame.scale();
        if (!(r > 0.0005f) || !std::isfinite(r)) return;
        b2CircleShape s;
        s.m_p = at(center);
        if (!finite(s.m_p)) return;
        s.m_radius = r;
        b2MassData md;
        s.ComputeMass(&md, 1.0f);
        add(s, {md.mass, md.center, md.I});
    }

    // A rounded box: a thin core with a polygon radius, so its ends are round.
    void capsule(Vec2 center, Vec2 size, bool horizontal) override {
        if (!(size.x > 0 && size.y > 0)) return;
        const float length = horizontal ? size.x : size.y, thickness = horizontal ? size.y : size.x;
        const b2Vec2 alongAxis = horizontal ? rec_.frame.ax : rec_.frame.ay;
        const b2Vec2 acrossAxis = horizontal ? rec_.frame.ay : rec_.frame.ax;
        const float R = 0.5f * thickness * acrossAxis.Length();
        // Half the straight part: the round ends take R off each side. An unscaled horizontal
        // capsule of 2 by 1 has R 0.5 and H 0.5.
        const float H = std::max(0.0f, 0.5f * length * alongAxis.Length() - R);
        const b2Vec2 c = at(center);
        if (!finite(c) || !(R > 0) || alongAxis.Length() <= 0) return;
        if (H <= b2_linearSlop || R < 0.01f) {  // no straight part left: a circle
            circle(center, 0.5f * thickness);
            return;
        }
        b2Vec2 dir = alongAxis;
        dir.Normalize();
        const b2Vec2 perp{-dir.y, dir.x};
        // The core is smaller by what the radius adds back. With R 0.5 and H 0.5, core is 0.125,
        // round 0.375 and half 0.625, so the tip lies at 0.625 + 0.375 = 1 and the side at 0.125 +
        // 0.375 = 0.5.
        const float core = 0.25f * R, round = R - core, half = H + core;
        const b2Vec2 corners[4] = {c - half * dir - core * perp, c + half * dir - core * perp,
                                   c + half * dir + core * perp, c - half * dir + core * perp};
        // Mass of the true capsule: a box of 2R by 2H and two half discs.
        const float boxArea = 4 * R * H, halfDisc = 0.5f * kPi * R * R, area = boxArea + 2 * halfDisc;
        const float offset = 4 * R / (3 * kPi);
        // A half disc's inertia is known about the middle of its flat side, which lies H from the
        // capsule's centre. Moving it there adds H * H + 2 * H * offset per unit of mass; the
        // square of offset cancels out.
        const float aboutCenter = boxArea * (4 * R * R + 4 * H * H) / 12 +
                                  2 * (halfDisc * R * R * 0.5f + halfDisc * (H * H + 2 * H * offset));
        // The last term moves the inertia from the capsule's centre to the body's origin, about
        // which the mass parts are summed.
        const MassPart part{area, c, aboutCenter + area * b2Dot(c, c)};
        polygonShape(corners, 4, round, &part);
    }

    void polygon(const std::vector<Vec2>& points) override {
        Outline inBody;
        for (Vec2 p : points) inBody.push_back(fromB2(at(p)));
        // Box2D polygons are convex with a limited number of corners, so a dented outline becomes
        // several fixtures. A piece that is too small is left out without stopping the others.
        for (const auto& piece : splitConvex(inBody, b2_maxPolygonVertices)) {
            std::vector<b2Vec2> pts;
            for (Vec2 p : piece) pts.push_back(toB2(p));
            polygonShape(pts.data(), static_cast<int>(pts.size()), 0, nullptr);
        }
    }

    void chain(const std::vector<Vec2>& points) override {
        std::vector<b2Vec2> pts;
        for (Vec2 p : points) {
            const b2Vec2 q = at(p);
            if (!finite(q)) return;
            // Keeps neighbouring corners more than 1.1 slops apart (1.21 is 1.1 squared), because
            // CreateChain asserts on closer ones.
            if (pts.empty() || b2DistanceSquared(pts.back(), q) > 1.21f * b2_linearSlop * b2_linearSlop)
                pts.push_back(q);
        }
        if (pts.size() < 2) return;
        // Box2D chains are solid on the right of their direction: right to left is solid from above.
        if (!rec_.frame.mirrored()) std::reverse(pts.begin(), pts.end());
        // Ghost corners continue the end edges in a straight line: for (2, 0), (1, 0) the one
        // before is (3, 0). An end then acts like part of a flat stretch.
        const b2Vec2 before = pts[0] + (pts[0] - pts[1]);
        const b2Vec2 after = pts.back() + (pts.back() - pts[pts.size() - 2]);
        b2ChainShape s;
        s.CreateChain(pts.data(), static_cast<int32>(pts.size()), before, after);
        // A chain has no area, so its mass part is empty and the body's mass ignores it.
        add(s, {});
    }

private:
    b2Vec2 at(Vec2 local) const { return rec_.frame.apply(local); }

    void polygonShape(const b2Vec2* corners, int n, float radius, const MassPart* exact) {
        std::vector<b2Vec2> hull;
        if (!safeHull(corners, n, hull)) return;
        b2PolygonShape s;
        s.Set(hull.data(), static_cast<int32>(hull.size()));
        if (radius > 0 && std::isfinite(radius)) s.m_radius = std::max(radius, b2_polygonRadius);
        if (exact) {
            add(s, *exact);
            return;
        }
        b2MassData md;
        s.ComputeMass(&md, 1.0f);
        add(s, {md.mass, md.center, md.I});
    }

    void add(const b2Shape& shape, MassPart part) {
        const PhysicsMaterial* m = rec_.material.get();
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 0;  // the body's mass is set as a whole (recomputeMass)
        def.friction = m ? std::max(0.0f, m->friction()) : PhysicsMaterial::kDefaultFriction;
        def.restitution = m ? std::max(0.0f, m->bounciness()) : 0.0f;
        def.isSensor = rec_.trigger;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rec_);
        rec_.fixtures.push_back(rec_.host->body->CreateFixture(&def));
        made_ = true;
        if (rec_.trigger || !(part.mass > 0)) return;
        MassPart& total = rec_.massPart;
        const float sum = total.mass + part.mass;
        // A running average weighted by mass: 1 at x 0 and then 3 at x 4 give 0.25 * 0 + 0.75 * 4
        // = 3. The test above keeps sum positive.
        total.center = (total.mass / sum) * total.center + (part.mass / sum) * part.center;
        total.mass = sum;
        total.inertia += part.inertia;
    }

    ColliderRecord& rec_;
    bool made_ = false;
};

}  // namespace

uint64_t WorldImpl::geometryOf(const Collider& c) const {
    GeometryHash h;
    h.add(c.offset());
    c.hashGeometry(h);
    return h.value;
}

Frame WorldImpl::frameFor(const GameObject& colliderObject, const BodyRecord& host) const {
    const GameObject& hostObject = *host.object;
    const Vec3 bp = hostObject.position();
    const b2Rot q(hostObject.rotation() * kDegToRad);
    // Local point to world, then back through the host's position and rotation. The host's scale
    // stays in the result, because a Box2D body has none.
    auto toBody = [&](Vec2 local) { return b2MulT(q, toB2(colliderObject.transformPoint(local)) - b2Vec2{bp.x, bp.y}); };
    Frame f;
    f.origin = toBody({0, 0});
    // The images of the unit axes carry rotation, scale and mirroring together. A child at (2, 0)
    // scaled by 3 under an unturned, unscaled host gives origin (2, 0) and ax (3, 0).
    f.ax = toBody({1, 0}) - f.origin;
    f.ay = toBody({0, 1}) - f.origin;
    // Float rounding grows with distance from the world's origin, so the tolerance does too: 1e-5
    // at the origin, about 4.1e-4 at x 1000. Without that, rounding alone could rebuild shapes far
    // out.
    f.tolerance = 1e-5f + 4e-7f * (std::fabs(bp.x) + std::fabs(bp.y));
    return f;
}

void WorldImpl::addCollider(Collider& c) {
    auto rec = std::make_unique<ColliderRecord>();
    rec->world = this;
    rec->owner = &c;
    rec->id = static_cast<uint32_t>(byId_.size());
    rec->layer = c.object().layer();
    byId_.push_back(rec.get());
    ColliderRecord& kept = *rec;
    c.attachRecord(std::move(rec), WorldKey{});
    queueCollider(kept);
}

void WorldImpl::queueCollider(ColliderRecord& rec) {
    if (rec.queued) return;
    rec.queued = true;
    colliderQueue_.push_back(&rec);
    dirty_ = true;
}

bool WorldImpl::buildCollider(ColliderRecord& rec) {
    Collider& c = *rec.owner;
    if (c.gone() || !c.isLive()) return false;
    GameObject& obj = c.object();
    RigidBody* rb = nullptr;
    // Stops at the first RigidBody component, built or not. Passing over an unbuilt one would
    // attach the shape to a body higher up, or to the level, until the right one arrives.
    for (GameObject* o = &obj; o && !rb; o = o->parent()) rb = o->getComponent<RigidBody>();
    if (rb && !rb->record()) {  // its body comes later (listed after the collider, or not live yet)
        detachCollider(rec);
        if (!rec.waiting) {
            rec.waiting = true;
            waitingColliders_.push_back(&rec);
        }
        return false;
    }
    detachCollider(rec);
    BodyRecord* host = nullptr;
    if (rb) {
        if (rec.fixedHost) {
            eraseValue(fixed_, &rec);
            world_.DestroyBody(rec.fixedHost->body);
            rec.fixedHost.reset();
        }
        host = rb->record();
    } else {
        if (!rec.fixedHost) {
            auto h = std::make_unique<BodyRecord>();
            h->object = &obj;
            b2BodyDef def;
            def.type = b2_staticBody;
            const Vec3 p = obj.position();
            def.position = {std::isfinite(p.x) ? p.x : 0, std::isfinite(p.y) ? p.y : 0};
            const float angle = obj.rotation() * kDegToRad;
            def.angle = std::isfinite(angle) ? angle : 0;
            def.userData.pointer = reinterpret_cast<uintptr_t>(h.get());
            h->body = world_.CreateBody(&def);
            h->syncedVersion = obj.transformVersion();
            rec.fixedHost = std::move(h);
            fixed_.push_back(&rec);
            obj.watchMoves(fixedChanges_);
            ++*fixedChanges_;
        }
        host = rec.fixedHost.get();
    }
    rec.host = host;
    rec.belowHost = &obj != host->object ? &obj : nullptr;
    host->colliders.push_back(&rec);
    if (rec.belowHost) host->below.push_back(&rec);
    if (rec.fieldsChanged) host->shapeWritten = true;
    // The record now copies what the fixtures are made from. The builder reads frame, trigger and
    // material, so these must be set before describe; pollCollider later compares the copies with
    // the fields.
    rec.frame = frameFor(obj, *host);
    rec.layer = obj.layer();
    rec.trigger = c.isTrigger();
    rec.density = c.density();
    rec.geometry = geometryOf(c);
    rec.syncedVersion = obj.transformVersion();
    if (rec.material != c.material()) {
        if (rec.material) rec.material->removeUser(c, WorldKey{});
        rec.material = c.material();
        if (rec.material) rec.material->addUser(c, WorldKey{});
    }
    FixtureBuilder builder(rec);
    c.describe(builder);
    // A changed shape is looked at in the next step even on a resting body.
    if (host->body->GetType() != b2_staticBody) host->body->SetAwake(true);
    if (!builder.madeAny())
        log("error: " + c.typeName() + " on '" + obj.path() + "': its shape is empty or too small, it collides with nothing");
    queueMass(*host);
    return builder.madeAny();
}

void WorldImpl::destroyFixtures(ColliderRecord& rec) {
    if (rec.host)
        for (auto* f : rec.fixtures) rec.host->body->DestroyFixture(f);  // touching contacts end now
    rec.fixtures.clear();
    // Cleared with the fixtures because add() sums onto it; otherwise a rebuild would count the
    // same area twice.
    rec.massPart = {};
}

void WorldImpl::detachCollider(ColliderRecord& rec) {
    destroyFixtures(rec);
    if (!rec.host) return;
    eraseValue(rec.host->colliders, &rec);
    if (rec.belowHost) eraseValue(rec.host->below, &rec);
    queueMass(*rec.host);
    rec.host = nullptr;
    rec.belowHost = nullptr;
}

void WorldImpl::colliderLiveChanged(Collider& c, bool live) {
    ColliderRecord* rec = c.record();
    if (!rec) return;
    if (live) {
        queueCollider(*rec);
        return;
    }
    // Hidden or disabled: no fixtures. Its touching contacts end; the other side hears the end after the next step.
    detachCollider(*rec);
    if (rec->fixedHost) {
        eraseValue(fixed_, rec);
        world_.DestroyBody(rec->fixedHost->body);
        rec->fixedHost.reset();
    }
}

void WorldImpl::removeCollider(Collider& c) {
    ColliderRecord* rec = c.record();
    if (!rec) return;
    // Set before the fixtures go, because Box2D reports ended contacts while a fixture is being
    // destroyed.
    rec->silent = true;  // destroyed: its contacts end without reports
    detachCollider(*rec);
    if (rec->fixedHost) {
        eraseValue(fixed_, rec);
        world_.DestroyBody(rec->fixedHost->body);
        rec->fixedHost.reset();
    }
    // Both lists hold bare pointers, so the record must leave them before it is ended below.
    eraseValue(colliderQueue_, rec);
    eraseValue(waitingColliders_, rec);
    if (rec->material) rec->material->removeUser(c, WorldKey{});
    // The slot is emptied, not erased, because an id is an index into this list and erasing would
    // shift the later ones.
    byId_[rec->id] = nullptr;
    c.detachRecord(WorldKey{});
}

void WorldImpl::colliderLayerChanged(Collider& c) {
    ColliderRecord* rec = c.record();
    if (!rec) return;
    rec->layer = c.object().layer();
    for (auto* f : rec->fixtures) f->Refilter();  // touching pairs are filtered again in the next step
}

// Takes in the fields of a built collider that were written since the last look; checkFrame: it sits below
// its body's object and may have moved.
void WorldImpl::pollCollider(ColliderRecord& rec, bool checkFrame) {
    Collider& c = *rec.owner;
    const bool written = rec.fieldsChanged;
    rec.fieldsChanged = false;
    if (rec.queued) return;
    // A new version alone causes no rebuild: the collider's frame relative to its host has to
    // differ as well.
    if (checkFrame && c.object().transformVersion() != rec.syncedVersion) {
        rec.syncedVersion = c.object().transformVersion();
        if (rec.host && !frameFor(c.object(), *rec.host).near(rec.frame)) {
            queueCollider(rec);
            return;
        }
    }
    if (!written) return;  // every field is written through a call that says so
    // These changes go through a full rebuild, which also takes in density and material, hence the
    // return. Trigger state belongs here because a trigger adds nothing to the mass part.
    if (c.isTrigger() != rec.trigger || geometryOf(c) != rec.geometry) {
        queueCollider(rec);
        return;
    }
    if (c.density() != rec.density) {
        rec.density = c.density();
        if (rec.host) queueMass(*rec.host);
    }
    if (c.material() != rec.material) {
        if (rec.material) rec.material->removeUser(c, WorldKey{});
        rec.material = c.material();
        if (rec.material) rec.material->addUser(c, WorldKey{});
        applyMaterial(rec);
    }
}

// New friction and bounciness for the collider's fixtures and for the contacts they are in now.
void WorldImpl::applyMaterial(ColliderRecord& rec) {
    const PhysicsMaterial* m = rec.material.get();
    const float friction = m ? std::max(0.0f, m->friction()) : PhysicsMaterial::kDefaultFriction;
    const float bounce = m ? std::max(0.0f, m->bounciness()) : 0.0f;
    for (auto* f : rec.fixtures) {
        f->SetFriction(friction);
        f->SetRestitution(bounce);
        f->GetBody()->SetAwake(true);  // a resting crate may start to slide
        // A contact keeps the friction and bounciness that were mixed when it began, so existing
        // ones must be reset. The list covers the whole body, hence the check that this fixture is
        // involved.
        for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
            b2Contact* contact = e->contact;
            if (contact->GetFixtureA() == f || contact->GetFixtureB() == f) {
                contact->ResetFriction();
                contact->ResetRestitution();
                // When the changed shape is the ground, the crate asleep on it is the other body.
                e->other->SetAwake(true);
            }
        }
    }
}

PhysicsMaterialRef WorldImpl::loadMaterial(const std::string& name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    checkMaterialName(name);
    const std::string file = "materials/" + name + ".json";
    const FileText read = runtime_.assets().read(file);
    if (!read.text && read.errorNumber == ENOENT) throw FieldError("missing asset '" + file + "'");
    if (!read.text) throw FieldError("assets/" + file + " cannot be read (" + read.error + ")");
    Json j;
    if (auto problem = parseJsonText(*read.text, j)) throw FieldError("assets/" + file + " is " + *problem);
    PhysicsMaterialRef material;
    try {
        material = PhysicsMaterial::fromJson(name, j);
    } catch (const FieldError& e) {
        throw FieldError("assets/" + file + ": " + e.what());
    }
    // Stored only after a successful parse, so a name that failed is read again at the next
    // request.
    materials_[name] = material;
    return material;
}

}  // namespace cr::physics
