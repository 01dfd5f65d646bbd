// The physics components by their scene names, with the checks that refuse a malformed entry.
#include "platform/physics/physics_setup.h"
#include "platform/physics/physics_codecs.h"
#include "platform/field_form_impl.h"

#include <cmath>
#include <limits>

#include "platform/physics/collider.h"
#include "platform/physics/convex_split.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

namespace {

// A break force: a positive number, or null / "infinity" for a joint that never breaks.
struct BreakForce {
    float newtons = std::numeric_limits<float>::infinity();
};

}  // namespace

template <>
struct FieldCodec<BreakForce> {
    // JSON has no number for infinity, so an unbreakable joint is written as the word that
    // fromJson reads back.
    static Json toJson(const BreakForce& v) { return std::isfinite(v.newtons) ? Json(v.newtons) : Json("infinity"); }
    static void fromJson(BreakForce& v, const Json& j, LoadContext& ctx) {
        // Both spellings of "never breaks" are handled first, because everything after this goes
        // to the float codec.
        if (j.is_null() || (j.is_string() && j.get<std::string>() == "infinity")) {
            v.newtons = std::numeric_limits<float>::infinity();
            return;
        }
        float f = 0;
        FieldCodec<float>::fromJson(f, j, ctx);
        // The negated comparison refuses NaN along with zero and negative numbers.
        if (!(f > 0)) throw FieldError("a break force must be positive (or \"infinity\")");
        v.newtons = f;
    }
};
// Emits the form's members for BreakForce in this file. It stands after the codec specialization,
// which must be declared before anything uses it.
template struct FieldForm<BreakForce>;

namespace {

// A plain field of a base class whose value must pass `check` (which throws FieldError).
template <class T, class V, class Base, class Check>
void checkedField(TypeBuilder<T>& b, const char* name, V Base::*member, Check check) {
    b.template property<V>(
        name, [member](const T& c) { return c.*member; },
        [member, check](T& c, V v) {
            // The check runs before the assignment, so a refused value leaves the component as it
            // was.
            check(v);
            c.*member = std::move(v);
        });
}

// Registers a field that T inherits. A pointer to a base member has a different type from a
// pointer to a member of T, so it is cast: &Joint::anchor becomes a member pointer of WheelJoint,
// for example.
template <class T, class V, class Base>
void plainField(TypeBuilder<T>& b, const char* name, V Base::*member) {
    b.field(name, static_cast<V T::*>(member));
}

// Builds a check for a float field. The lambda keeps the pointer and not a copy of the text, so
// `what` must live as long as the registration; the string literals passed below do.
auto positive(const char* what) {
    return [what](float v) {
        // Negated so that NaN fails too.
        if (!(v > 0)) throw FieldError(std::string(what) + " must be positive");
    };
}
// Like positive(), except that zero passes: a body may have no drag and a box no edge radius.
auto notNegative(const char* what) {
    return [what](float v) {
        if (v < 0) throw FieldError(std::string(what) + " must not be negative");
    };
}
// Both sides must pass, so a size of 2 by 0 is refused.
auto positiveSize(const char* what) {
    return [what](Vec2 v) {
        if (!(v.x > 0 && v.y > 0)) throw FieldError(std::string(what) + " must be positive in x and y");
    };
}

// A collider field read through its accessor and written through its setter, so the world hears of it;
// `check` (which throws FieldError) refuses a malformed value first.
template <class T, class V, class Base, class Check>
void colliderField(TypeBuilder<T>& b, const char* name, V (Base::*get)() const, void (Base::*set)(V), Check check) {
    b.template property<V>(
        name, [get](const T& c) { return (c.*get)(); },
        [set, check](T& c, V v) {
            // A throw here means the setter is not called, so the world hears nothing of a refused
            // value.
            check(v);
            (c.*set)(std::move(v));
        });
}
// For fields where every value of the type is acceptable: it forwards to the overload above with a
// check that does nothing.
template <class T, class V, class Base>
void colliderField(TypeBuilder<T>& b, const char* name, V (Base::*get)() const, void (Base::*set)(V)) {
    colliderField(b, name, get, set, [](const V&) {});
}

// A point list: read as a copy, written whole through setPoints.
template <class T, class Check>
void pointsField(TypeBuilder<T>& b, Check check) {
    b.template property<std::vector<Vec2>>(
        "points", [](const T& c) { return c.points(); },
        [check](T& c, std::vector<Vec2> pts) {
            // The check has to come before the move, which hands the list over to the collider.
            check(pts);
            c.setPoints(std::move(pts));
        });
}

// Adds the fields that all collider types share. T is the concrete type, because the builder
// belongs to it, while the accessors come from Collider.
template <class T>
void colliderFields(TypeBuilder<T>& b) {
    colliderField(b, "isTrigger", &Collider::isTrigger, &Collider::writeTrigger);
    colliderField(b, "offset", &Collider::offset, &Collider::writeOffset);
    colliderField(b, "density", &Collider::density, &Collider::writeDensity, notNegative("density"));
    b.template property<PhysicsMaterialRef>(
        "material", [](const T& c) { return c.material(); },
        [](T& c, PhysicsMaterialRef m) { c.writeMaterial(std::move(m)); });
}

// Adds the fields that the three joint types share; each type's block then adds its own.
template <class T>
void jointFields(TypeBuilder<T>& b) {
    plainField(b, "connectedBody", &Joint::connectedBody);
    plainField(b, "anchor", &Joint::anchor);
    plainField(b, "connectedAnchor", &Joint::connectedAnchor);
    plainField(b, "autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
    // The joint stores a plain float. Wrapping it in BreakForce on the way in and out brings the
    // codec above into play, so the scene can say "infinity" and a zero or negative force is
    // refused.
    b.template property<BreakForce>(
        "breakForce", [](const T& j) { return BreakForce{j.breakForce}; },
        [](T& j, BreakForce f) { j.breakForce = f.newtons; });
}

}  // namespace

// Binds each component type to the name that scenes use for it. Each block has its own scope, so
// the builder can be called b every time.
void registerPhysicsComponents(Registry& registry) {
    {
        auto b = registry.add<RigidBody>("RigidBody");
        b.field("bodyType", &RigidBody::bodyType);
        checkedField(b, "mass", &RigidBody::mass, positive("mass"));
        b.field("useAutoMass", &RigidBody::useAutoMass);
        b.field("gravityScale", &RigidBody::gravityScale);
        checkedField(b, "linearDrag", &RigidBody::linearDrag, notNegative("linearDrag"));
        checkedField(b, "angularDrag", &RigidBody::angularDrag, notNegative("angularDrag"));
        b.field("simulated", &RigidBody::simulated);
        b.field("continuous", &RigidBody::continuous);
        b.field("interpolate", &RigidBody::interpolate);
        b.field("constraints", &RigidBody::constraints);
        // Velocities go through the accessors because they have no single home: the value sits in
        // the simulated body once there is one, and in a pending member before that.
        b.property<Vec2>("velocity", [](const RigidBody& r) { return r.velocity(); },
                         [](RigidBody& r, Vec2 v) { r.setVelocity(v); });
        // Scenes give this in degrees per second; the setter converts it to radians.
        b.property<float>("angularVelocity", [](const RigidBody& r) { return r.angularVelocity(); },
                          [](RigidBody& r, float v) { r.setAngularVelocity(v); });
    }
    {
        auto b = registry.add<BoxCollider>("BoxCollider");
        colliderFields(b);
        colliderField(b, "size", &BoxCollider::size, &BoxCollider::setSize, positiveSize("size"));
        colliderField(b, "edgeRadius", &BoxCollider::edgeRadius, &BoxCollider::setEdgeRadius,
                      notNegative("edgeRadius"));
    }
    {
        auto b = registry.add<CircleCollider>("CircleCollider");
        colliderFields(b);
        colliderField(b, "radius", &CircleCollider::radius, &CircleCollider::setRadius, positive("radius"));
    }
    {
        auto b = registry.add<CapsuleCollider>("CapsuleCollider");
        colliderFields(b);
        colliderField(b, "size", &CapsuleCollider::size, &CapsuleCollider::setSize, positiveSize("size"));
        colliderField(b, "horizontal", &CapsuleCollider::horizontal, &CapsuleCollider::setHorizontal);
    }
    {
        auto b = registry.add<PolygonCollider>("PolygonCollider");
        colliderFields(b);
        pointsField(b, [](const std::vector<Vec2>& pts) {
            // The count is tested first so that a short list gets the clearer message.
            if (pts.size() < 3) throw FieldError("a polygon needs at least 3 points");
            // The split is run here just as a test and its pieces are dropped. An empty result
            // means the outline cannot be cut into convex parts.
            if (physics::splitConvex(pts).empty())
                throw FieldError("the points must outline a polygon with an area that does not cross itself");
        });
    }
    {
        auto b = registry.add<EdgeChainCollider>("EdgeChainCollider");
        colliderFields(b);
        pointsField(b, [](const std::vector<Vec2>& pts) {
            if (pts.size() < 2) throw FieldError("a chain needs at least 2 points");
            // Each point is compared with the one before, so the loop starts at 1. Equal x values
            // pass, which allows a vertical step: (0,0), (1,0), (1,2) is accepted, while (0,0),
            // (1,0), (0.5,1) is refused at point 2.
            for (size_t i = 1; i < pts.size(); ++i) {
                if (pts[i].x < pts[i - 1].x)
                    throw FieldError("chain points must run left to right (point " + std::to_string(i) +
                                     " lies left of the one before)");
                if ((pts[i] - pts[i - 1]).length() < 0.01f)
                    throw FieldError("chain points " + std::to_string(i - 1) + " and " + std::to_string(i) +
                                     " are closer than 1 cm");
            }
        });
    }
    {
        auto b = registry.add<WheelJoint>("WheelJoint");
        jointFields(b);
        b.field("useMotor", &WheelJoint::useMotor);
        b.field("motor", &WheelJoint::motor);
        b.field("suspension", &WheelJoint::suspension);
        // The null setter marks a value that can be read but not set, as the joint works it out
        // itself.
        b.property<float>("jointSpeed", [](const WheelJoint& j) { return j.jointSpeed(); }, nullptr);
    }
    {
        auto b = registry.add<HingeJoint>("HingeJoint");
        jointFields(b);
        b.field("useMotor", &HingeJoint::useMotor);
        b.field("motor", &HingeJoint::motor);
        b.property<float>("jointAngle", [](const HingeJoint& j) { return j.jointAngle(); }, nullptr);
    }
    {
        auto b = registry.add<FixedJoint>("FixedJoint");
        jointFields(b);
    }
}

void installPhysics(Runtime& runtime) {
    // The callback builds the world when a scene is set up, and the scene then owns it. Without
    // this call a scene has no PhysicsWorld, and reading a material name in it throws.
    runtime.addSceneSetup([](Scene& scene) { scene.addSystem(std::make_unique<PhysicsWorld>(scene)); });
}

}  // namespace cr
