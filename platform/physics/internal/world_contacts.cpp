// Contacts: our own layer filter, touching pairs of colliders counted across Box2D contacts (a chain or a
// split polygon makes several), the reports built from them after each step and delivered one at a time,
// and the circle overlap query.
#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/physics/internal/world_impl.h"
#include "platform/runtime.h"

namespace cr::physics {

// Each layer's entry in the table is a bit mask: an entry of binary 1001 lets that layer touch
// layers 0 and 3. Only the first fixture's entry is read, so the answer is independent of argument
// order only while the table is symmetric. A fixture without a record collides with nothing.
bool WorldImpl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const ColliderRecord* ra = recordOf(a);
    const ColliderRecord* rb = recordOf(b);
    return ra && rb && ((layers_.collides[ra->layer] >> rb->layer) & 1u);
}

// The flag keeps a key in the list once, however many contacts of the pair begin or end before
// collectReports clears it.
void WorldImpl::queuePair(uint64_t key, Pair& p) {
    if (p.queued) return;
    p.queued = true;
    changedPairs_.push_back(key);
}

void WorldImpl::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    ColliderRecord* ra = recordOf(fa);
    ColliderRecord* rb = recordOf(fb);
    // Two fixtures of one collider, such as the pieces of a split polygon, are not a pair.
    if (!ra || !rb || ra == rb) return;
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    // Box2D may pass the fixtures either way round. Ordering by id gives one key per pair: ids 7
    // and 4 are stored as a = 4, b = 7 in both cases.
    const bool aFirst = ra->id < rb->id;
    const uint64_t key = aFirst ? pairKey(ra->id, rb->id) : pairKey(rb->id, ra->id);
    Pair& p = pairs_[key];
    // Id 0 marks an entry that the lookup above has just created.
    if (p.a == 0) {
        p.a = aFirst ? ra->id : rb->id;
        p.b = aFirst ? rb->id : ra->id;
    }
    // Only the contact that takes the pair from apart to touching sets its kind and contact data;
    // further ones just raise the count.
    if (p.count == 0) {
        // The pair parted and came back as the other kind before a delivery. The kind already
        // reported is kept so that collectReports can close it; a second flip must not overwrite
        // it.
        if (p.reported && p.trigger != trigger && !p.flipped) {
            p.flipped = true;
            p.flippedFromTrigger = p.trigger;
        }
        p.trigger = trigger;
        if (!p.reported || p.flipped) {
            p.began = true;
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            const int n = contact->GetManifold()->pointCount;
            b2Vec2 point{0, 0};
            // Sensor contacts carry no manifold points, and Box2D then leaves the world manifold
            // unfilled. The midpoint between the bodies stands in for the point, and the normal
            // and speed become zero.
            if (n > 0) {
                for (int i = 0; i < n; ++i) point += wm.points[i];
                point *= 1.0f / static_cast<float>(n);
            } else {
                point = 0.5f * (fa->GetBody()->GetPosition() + fb->GetBody()->GetPosition());
            }
            const b2Vec2 normal = n > 0 ? wm.normal : b2Vec2{0, 0};  // from A towards B
            const b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(point);
            const b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(point);
            p.point = fromB2(point);
            // Stored as pointing from the lower id to the higher, whichever way Box2D ordered the
            // fixtures.
            p.normal = fromB2(aFirst ? normal : -normal);
            // Positive when the two approach: va = (3, 0), vb = (-1, 0) and normal (1, 0) give 4.
            // Swapping A and B flips both factors, so the sign needs no correction.
            p.speed = b2Dot(va - vb, normal);
        }
    }
    ++p.count;
    queuePair(key, p);
}

void WorldImpl::EndContact(b2Contact* contact) {
    ColliderRecord* ra = recordOf(contact->GetFixtureA());
    ColliderRecord* rb = recordOf(contact->GetFixtureB());
    if (!ra || !rb || ra == rb) return;
    const uint64_t key = ra->id < rb->id ? pairKey(ra->id, rb->id) : pairKey(rb->id, ra->id);
    auto it = pairs_.find(key);
    if (it == pairs_.end()) return;
    Pair& p = it->second;
    if (p.count > 0) --p.count;
    if (ra->silent || rb->silent) {  // a destroyed collider's contacts end without a report
        // The key may still be in changedPairs_; collectReports skips keys it no longer finds.
        if (p.count == 0) pairs_.erase(it);
        return;
    }
    queuePair(key, p);
}

// Turns the pairs that changed since the last delivery into reports, in the order of the colliders' ids.
void WorldImpl::collectReports() {
    std::sort(changedPairs_.begin(), changedPairs_.end());
    auto emit = [this](Report::Kind kind, const Pair& p, const ColliderRecord& a, const ColliderRecord& b) {
        // Each side gets its own report, with the normal negated for the second. If the collider's
        // body belongs to another object, that object receives a copy right after the collider's
        // own object.
        auto side = [&](const ColliderRecord& self, const ColliderRecord& other, Vec2 normal) {
            GameObject& selfObject = self.owner->object();
            GameObject& otherObject = other.owner->object();
            GameObject* otherBody = other.host && other.host->owner ? other.host->object : &otherObject;
            Report r{kind, selfObject.weak_from_this(), otherObject.weak_from_this(), otherBody->weak_from_this(),
                     p.point, normal, p.speed};
            reports_.push_back(r);
            if (self.host && self.host->owner && self.host->object != &selfObject) {
                r.receiver = self.host->object->weak_from_this();
                reports_.push_back(r);
            }
        };
        side(a, b, p.normal);
        side(b, a, p.normal * -1.0f);
    };
    for (uint64_t key : changedPairs_) {
        auto it = pairs_.find(key);
        if (it == pairs_.end()) continue;
        Pair& p = it->second;
        p.queued = false;
        const ColliderRecord* a = p.a < byId_.size() ? byId_[p.a] : nullptr;
        const ColliderRecord* b = p.b < byId_.size() ? byId_[p.b] : nullptr;
        // A collider that no longer has a record takes the pair with it, without an end report.
        if (!a || !b) {
            pairs_.erase(it);
            continue;
        }
        // Closes the old kind before the new one opens. Collisions have no end report, so only a
        // former trigger emits here; clearing reported lets the code below announce the new kind.
        if (p.flipped) {
            if (p.flippedFromTrigger) emit(Report::TriggerEnd, p, *a, *b);
            p.reported = false;
            p.flipped = false;
        }
        const Report::Kind begin = p.trigger ? Report::TriggerBegin : Report::CollisionBegin;
        if (p.count > 0) {
            if (!p.reported) emit(begin, p, *a, *b);
            p.reported = true;
            p.began = false;
            continue;
        }
        if (p.reported) {
            if (p.trigger) emit(Report::TriggerEnd, p, *a, *b);
        } else if (p.began) {  // touched and parted within one step
            emit(begin, p, *a, *b);
            if (p.trigger) emit(Report::TriggerEnd, p, *a, *b);
        }
        // A parted pair is forgotten, so its next touch starts from a fresh entry.
        pairs_.erase(it);
    }
    changedPairs_.clear();
}

// One report to every live component of the receiver; dropped when the receiver or the other object was
// destroyed by an earlier report, or the receiver is hidden now.
void WorldImpl::deliver(const Report& r) {
    // The locked pointers keep the objects in memory during the callbacks, even if one of those
    // destroys them.
    auto receiver = r.receiver.lock();
    auto other = r.other.lock();
    if (!receiver || !other || receiver->destroyed() || other->destroyed() || !receiver->activeInHierarchy()) return;
    auto otherBody = r.otherBody.lock();
    Contact contact{other.get(), otherBody && !otherBody->destroyed() ? otherBody.get() : other.get(), r.point,
                    r.normal, r.relativeSpeed};
    const auto components = receiver->components();
    for (const auto& c : components) {
        // Checked before every component, because the previous one's callback may have destroyed
        // the receiver.
        if (receiver->destroyed()) return;
        if (c->gone() || !c->isLive()) continue;
        try {
            switch (r.kind) {
                case Report::CollisionBegin: c->onCollisionBegin(contact); break;
                case Report::TriggerBegin: c->onTriggerBegin(*other); break;
                case Report::TriggerEnd: c->onTriggerEnd(*other); break;
            }
        } catch (const std::exception& e) {
            log("error: " + c->typeName() + " on '" + receiver->name() + "' failed in its contact report: " + e.what());
        }
    }
}

std::vector<Collider*> WorldImpl::overlapCircle(Vec2 center, float radius, uint32_t mask) {
    sync();
    // Written as a negation so that a NaN radius is rejected along with zero and negative ones.
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y)) return {};
    b2CircleShape circle;
    circle.m_p = toB2(center);
    circle.m_radius = radius;
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    box.lowerBound = circle.m_p - b2Vec2{radius, radius};
    box.upperBound = circle.m_p + b2Vec2{radius, radius};

    struct Query final : b2QueryCallback {
        const b2CircleShape* circle;
        const b2Transform* identity;
        const b2AABB* box;
        uint32_t mask;
        std::vector<ColliderRecord*> found;
        // Always returns true, since false would make Box2D end the query early.
        bool ReportFixture(b2Fixture* f) override {
            ColliderRecord* rec = recordOf(f);
            if (!rec || !((mask >> rec->layer) & 1u)) return true;
            const b2Shape* shape = f->GetShape();
            const b2Transform& xf = f->GetBody()->GetTransform();
            for (int32 child = 0; child < shape->GetChildCount(); ++child) {
                // A chain has many children, so a cheap box test passes over the distant ones
                // before the exact shape test.
                if (shape->GetChildCount() > 1) {
                    b2AABB childBox;
                    shape->ComputeAABB(&childBox, xf, child);
                    if (!b2TestOverlap(childBox, *box)) continue;
                }
                // The circle's centre is already in world coordinates, hence the identity
                // transform.
                if (b2TestOverlap(circle, 0, shape, child, *identity, xf)) {
                    found.push_back(rec);
                    break;
                }
            }
            return true;
        }
    } query;
    query.circle = &circle;
    query.identity = &identity;
    query.box = &box;
    query.mask = mask;
    world_.QueryAABB(&query, box);
    auto& found = query.found;
    // Box2D reports a chain once per child proxy, and a collider can have several fixtures, so a
    // record may be found repeatedly. Sorting brings the repeats together for unique and makes the
    // result order follow the ids, not the query's traversal.
    std::sort(found.begin(), found.end(), [](auto* x, auto* y) { return x->id < y->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<Collider*> out;
    out.reserve(found.size());
    for (auto* rec : found) out.push_back(rec->owner);
    return out;
}

}  // namespace cr::physics
