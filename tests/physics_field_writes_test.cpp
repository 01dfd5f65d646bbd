// Fields game code writes directly, without a setter, reach the physics at the next step: every body field the
// world compares, and the place of a shape on a child object of a body. The step looks at them cheaply when
// nothing changed, so each field has a case of its own here.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/physics_scene.h"

namespace crtest {
namespace {

using cr::RigidBody;
using cr::Vec2;

class FieldWrites : public PhysicsTest {
public:  // the table's cases reach the scene through these
    using PhysicsTest::comp;
    using PhysicsTest::obj;
    using PhysicsTest::runtime;
    using PhysicsTest::steps;
    using PhysicsTest::world;

    void loadFixture() {
        std::ifstream in(std::filesystem::path(CRATERRUN_TEST_DATA) / "scenes" / "body_field_writes.json");
        std::stringstream text;
        text << in.rdbuf();
        load(text.str());
    }
    // Whether a small circle at `at` touches a shape on that object.
    bool touches(const std::string& path, Vec2 at) {
        const auto found = world().overlapCircle(at, 0.03f, ~0u);
        for (auto* c : found)
            if (&c->object() == &obj(path)) return true;
        return false;
    }
};

struct FieldCase {
    const char* what;
    const char* body;
    std::function<void(RigidBody&)> write;  // after a few steps; null: nothing is written (a control case)
    std::function<void(FieldWrites&, RigidBody&)> expect;
};

// Gravity left the body's speed as it was over ten steps.
void keepsItsFallingSpeed(FieldWrites& t, RigidBody& rb) {
    const float before = rb.velocity().y;
    t.steps(10);
    EXPECT_NEAR(rb.velocity().y, before, 1e-4f);
}

// The object shown between steps at a pose other than the body's true one, in at least one half-step frame.
bool showsBetweenSteps(FieldWrites& t, RigidBody& rb) {
    bool between = false;
    for (int i = 0; i < 10; ++i) {
        t.runtime->frame(0.01);
        between = between || t.obj("/Faller").position().y != rb.position().y;
    }
    return between;
}

TEST_F(FieldWrites, EveryBodyFieldWrittenDirectlyReachesTheBodyAtTheNextStep) {
    const FieldCase cases[] = {
        {"gravityScale", "/Faller", [](RigidBody& rb) { rb.gravityScale = 0; }, keepsItsFallingSpeed},
        {"bodyType", "/Faller", [](RigidBody& rb) { rb.bodyType = cr::BodyType::Kinematic; }, keepsItsFallingSpeed},
        {"no write: gravity goes on", "/Faller", nullptr,
         [](FieldWrites& t, RigidBody& rb) {
             const float before = rb.velocity().y;
             t.steps(10);
             EXPECT_LT(rb.velocity().y, before - 1.5f);  // 9.81 m/s² for 0.2 s
         }},
        {"mass", "/Faller", [](RigidBody& rb) { rb.mass = 7; },
         [](FieldWrites& t, RigidBody& rb) {
             t.steps(1);
             EXPECT_NEAR(rb.getMass(), 7.0f, 1e-4f);
         }},
        {"useAutoMass", "/Faller", [](RigidBody& rb) { rb.useAutoMass = true; },
         [](FieldWrites& t, RigidBody& rb) {
             t.steps(1);
             EXPECT_NEAR(rb.getMass(), 1.0f, 1e-4f);  // a 1 × 1 box at density 1
         }},
        {"linearDrag", "/Slider", [](RigidBody& rb) { rb.linearDrag = 20; },
         [](FieldWrites& t, RigidBody& rb) {
             t.steps(50);
             EXPECT_LT(rb.velocity().x, 0.5f);
         }},
        {"angularDrag", "/Spinner", [](RigidBody& rb) { rb.angularDrag = 20; },
         [](FieldWrites& t, RigidBody& rb) {
             t.steps(50);
             EXPECT_LT(std::fabs(rb.angularVelocity()), 20.0f);
         }},
        {"no write: the spin goes on", "/Spinner", nullptr,
         [](FieldWrites& t, RigidBody& rb) {
             t.steps(50);
             EXPECT_GT(rb.angularVelocity(), 300.0f);
         }},
        {"constraints", "/Spinner", [](RigidBody& rb) { rb.constraints = cr::BodyConstraints::FreezeRotation; },
         [](FieldWrites& t, RigidBody& rb) {
             t.steps(1);
             EXPECT_EQ(rb.angularVelocity(), 0.0f);
         }},
        // 2 m a step, the most a body travels in one: only a continuous body is stopped by the thin wall just ahead.
        {"continuous", "/Shot", [](RigidBody& rb) { rb.continuous = true; },
         [](FieldWrites& t, RigidBody& rb) {
             t.steps(3);
             EXPECT_LT(rb.position().x, 111.1f);
         }},
        {"no write: the shot passes the wall", "/Shot", nullptr,
         [](FieldWrites& t, RigidBody& rb) {
             t.steps(3);
             EXPECT_GT(rb.position().x, 111.1f);
         }},
        {"interpolate", "/Faller", [](RigidBody& rb) { rb.interpolate = true; },
         [](FieldWrites& t, RigidBody& rb) { EXPECT_TRUE(showsBetweenSteps(t, rb)); }},
        {"no write: shown at the true pose", "/Faller", nullptr,
         [](FieldWrites& t, RigidBody& rb) { EXPECT_FALSE(showsBetweenSteps(t, rb)); }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        loadFixture();
        auto& rb = comp<RigidBody>(c.body);
        if (std::string(c.body) == "/Spinner") rb.setAngularVelocity(360);
        steps(5);
        if (c.write) c.write(rb);
        c.expect(*this, rb);
    }
}

// The body's own pose writes every step must not hide a move of the object a shape sits on.
TEST_F(FieldWrites, AShapeOnAChildObjectMovedByGameCodeIsFoundAtItsNewPlaceAfterTheNextStep) {
    loadFixture();
    comp<RigidBody>("/Carrier").setVelocity({0, 1});  // awake and written back every step
    steps(5);
    const Vec2 at = obj("/Carrier/Blade").position().xy();
    ASSERT_TRUE(touches("/Carrier/Blade", at));
    obj("/Carrier/Blade").setLocalPosition({-2, 0, 0});
    steps(1);
    const Vec2 moved = obj("/Carrier/Blade").position().xy();
    EXPECT_TRUE(touches("/Carrier/Blade", moved));
    EXPECT_FALSE(touches("/Carrier/Blade", at + Vec2{0, 0.02f}));
    EXPECT_FALSE(touches("/Carrier", moved)) << "the shape moved, not the body's own";
}

// A shape that leaves the body it sat below (to a body of its own, or hidden and then destroyed) while that
// body moves on and is shown between steps: the body's pose writes no longer look at it.
TEST_F(FieldWrites, AShapeThatLeavesAMovingBodyIsNoLongerKeptInStepWithIt) {
    for (const bool ownBody : {true, false}) {
        SCOPED_TRACE(ownBody ? "to a body of its own" : "hidden, then destroyed");
        loadFixture();
        auto& carrier = comp<RigidBody>("/Carrier");
        carrier.setInterpolate(true);
        carrier.setVelocity({0, 1});
        for (int i = 0; i < 10; ++i) runtime->frame(0.013);  // frames between steps too
        cr::GameObject& blade = obj("/Carrier/Blade");
        ASSERT_TRUE(touches("/Carrier/Blade", blade.position().xy()));
        if (ownBody) {
            blade.addComponent<RigidBody>()->gravityScale = 0;  // stays where it is while the carrier rises
            for (int i = 0; i < 60; ++i) runtime->frame(0.013);
            EXPECT_TRUE(touches("/Carrier/Blade", blade.position().xy()));
            EXPECT_FALSE(touches("/Carrier/Blade", carrier.position() + Vec2{2, 0}))
                << "the blade's shape still rides on the carrier";
            continue;
        }
        blade.setActive(false);
        for (int i = 0; i < 10; ++i) runtime->frame(0.013);
        const Vec2 at = blade.position().xy();
        EXPECT_FALSE(touches("/Carrier/Blade", at));
        scene().destroy(blade);
        for (int i = 0; i < 10; ++i) runtime->frame(0.013);
        EXPECT_GT(carrier.position().y, 50.2f) << "the carrier moved on";
        EXPECT_TRUE(world().overlapCircle(at, 0.03f, ~0u).empty());
    }
}

}  // namespace
}  // namespace crtest
