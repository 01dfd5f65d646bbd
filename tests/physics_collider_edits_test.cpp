// A collider field written after its shape was built reaches the shape at the next step, whether the game
// calls the setter or a scene script writes the field by name: the world is told of each write rather than
// comparing every fixed shape of the level every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/runner/inspect.h"
#include "support/physics_scene.h"

namespace crtest {
namespace {

using cr::Vec2;

class ColliderEdits : public PhysicsTest {
public:  // the table's cases reach the scene through these
    using PhysicsTest::obj;
    using PhysicsTest::runtime;
    using PhysicsTest::seconds;
    using PhysicsTest::world;

    void loadFixture() {
        std::ifstream in(std::filesystem::path(CRATERRUN_TEST_DATA) / "scenes" / "collider_edits.json");
        std::stringstream text;
        text << in.rdbuf();
        file("materials/ice.json", R"({"friction": 0})");
        load(text.str());
    }
    // Whether a small circle at `at` touches a shape of that object.
    bool touches(const std::string& path, Vec2 at) {
        const auto found = world().overlapCircle(at, 0.03f, ~0u);
        return std::any_of(found.begin(), found.end(), [&](cr::Collider* c) { return &c->object() == &obj(path); });
    }
};

struct Edit {
    const char* what;
    const char* fieldPath;  // the field as a script names it
    nlohmann::json value;   // what the script writes
    std::function<void(ColliderEdits&)> setter;  // the same change through the component's setter
    std::function<bool(ColliderEdits&)> shows;   // whether the physics behaves as the changed field says
};

template <class T>
T& at(ColliderEdits& t, const std::string& path) {
    return *t.runtime->activeScene()->findPath(path, nullptr)->getComponent<T>();
}

const std::vector<Edit>& edits() {
    static const std::vector<Edit> table = {
        {"box size", "Box/BoxCollider.size", {4, 1},
         [](ColliderEdits& t) { at<cr::BoxCollider>(t, "/Box").setSize({4, 1}); },
         [](ColliderEdits& t) { return t.touches("/Box", {1.5f, 0}); }},
        {"box edge radius", "Box/BoxCollider.edgeRadius", 0.5,
         [](ColliderEdits& t) { at<cr::BoxCollider>(t, "/Box").setEdgeRadius(0.5f); },
         [](ColliderEdits& t) { return t.touches("/Box", {0.8f, 0}); }},
        {"offset", "Box/BoxCollider.offset", {3, 0},
         [](ColliderEdits& t) { at<cr::BoxCollider>(t, "/Box").setOffset({3, 0}); },
         [](ColliderEdits& t) { return t.touches("/Box", {3, 0}) && !t.touches("/Box", {0, 0}); }},
        {"circle radius", "Round/CircleCollider.radius", 2,
         [](ColliderEdits& t) { at<cr::CircleCollider>(t, "/Round").setRadius(2); },
         [](ColliderEdits& t) { return t.touches("/Round", {11.5f, 0}); }},
        {"capsule size", "Pill/CapsuleCollider.size", {2, 3},
         [](ColliderEdits& t) { at<cr::CapsuleCollider>(t, "/Pill").setSize({2, 3}); },
         [](ColliderEdits& t) { return t.touches("/Pill", {20.8f, 0}); }},
        {"capsule turned horizontal", "Pill/CapsuleCollider.horizontal", true,  // 0.5 long, 3 thick: a circle
         [](ColliderEdits& t) { at<cr::CapsuleCollider>(t, "/Pill").setHorizontal(true); },
         [](ColliderEdits& t) { return t.touches("/Pill", {21.2f, 0}); }},
        {"polygon points", "Poly/PolygonCollider.points", {{2, 0}, {4, 0}, {3, 1}},
         [](ColliderEdits& t) { at<cr::PolygonCollider>(t, "/Poly").setPoints({{2, 0}, {4, 0}, {3, 1}}); },
         [](ColliderEdits& t) { return t.touches("/Poly", {33, 0.3f}) && !t.touches("/Poly", {30, 0}); }},
        // Same count and ends: only the middle point moves.
        {"chain middle point", "Line/EdgeChainCollider.points", {{-1, 0}, {0, 2}, {1, 0}},
         [](ColliderEdits& t) { at<cr::EdgeChainCollider>(t, "/Line").setPoints({{-1, 0}, {0, 2}, {1, 0}}); },
         [](ColliderEdits& t) { return t.touches("/Line", {40, 1.98f}) && !t.touches("/Line", {40, 0}); }},
        {"size on a body", "Body/BoxCollider.size", {4, 1},
         [](ColliderEdits& t) { at<cr::BoxCollider>(t, "/Body").setSize({4, 1}); },
         [](ColliderEdits& t) { return t.touches("/Body", {51.5f, 0}); }},
        {"density on a body", "Body/BoxCollider.density", 4,  // 1 m² at 4 kg/m²
         [](ColliderEdits& t) { at<cr::BoxCollider>(t, "/Body").setDensity(4); },
         [](ColliderEdits& t) { return std::abs(at<cr::RigidBody>(t, "/Body").getMass() - 4) < 1e-3f; }},
        // The ball resting on the floor drops through it once the floor only reports.
        {"floor made a trigger", "Floor/BoxCollider.isTrigger", true,
         [](ColliderEdits& t) { at<cr::BoxCollider>(t, "/Floor").setTrigger(true); },
         [](ColliderEdits& t) {
             t.seconds(0.5);
             return t.obj("/Ball").position().y < -0.5f;
         }},
        // A sliding puck keeps its speed on ice; on the plain floor friction slows it.
        {"floor material", "Rink/BoxCollider.material", "ice",
         [](ColliderEdits& t) { at<cr::BoxCollider>(t, "/Rink").setMaterial(t.world().material("ice")); },
         [](ColliderEdits& t) {
             auto& puck = at<cr::RigidBody>(t, "/Puck");
             puck.setVelocity({5, 0});
             t.seconds(0.2);
             return puck.velocity().x > 4.9f;
         }},
    };
    return table;
}

TEST_F(ColliderEdits, AFieldWrittenAfterTheShapeWasBuiltReachesItAtTheNextStep) {
    for (const bool byScript : {false, true}) {
        for (const auto& e : edits()) {
            SCOPED_TRACE(std::string(e.what) + (byScript ? " (script set)" : " (setter)"));
            loadFixture();
            seconds(0.5);  // built, and the ball and the puck at rest
            ASSERT_FALSE(e.shows(*this)) << "the fixture already shows the change";
            if (byScript)
                cr::writeField(*runtime, e.fieldPath, e.value);
            else
                e.setter(*this);
            steps(1);
            EXPECT_TRUE(e.shows(*this));
        }
    }
}

// Fixed shapes are looked at only after something about them changed, so a move of the shape's object, or of
// an object above it, must still reach the shape at the next step, however many quiet steps came before.
TEST_F(ColliderEdits, AFixedShapeIsFoundWhereItsObjectOrAParentMovedItAtTheNextStep) {
    struct Case {
        const char* what;
        const char* moved;  // the object moved by game code
        const char* shape;  // the object with the fixed shape
        const char* adopted = nullptr;  // first put under `moved` (which had no fixed shape below it) from here
    };
    for (const Case& c : {Case{"its own object", "/Box", "/Box"}, Case{"the object above it", "/Frame", "/Frame/Inner"},
                          Case{"the object it was put under", "/Holder", "/Holder/Loose", "/Loose"}}) {
        SCOPED_TRACE(c.what);
        loadFixture();
        seconds(0.5);
        if (c.adopted) {  // after its shape was built and watched where it stood
            runtime->activeScene()->setParent(obj(c.adopted), &obj(c.moved));
            seconds(0.1);
        }
        const cr::Vec3 start = obj(c.shape).position();
        ASSERT_TRUE(touches(c.shape, {start.x, start.y}));
        for (float rise : {5.0f, 10.0f}) {
            steps(3);  // quiet steps: nothing about the fixed shapes changes
            const cr::Vec3 from = obj(c.moved).position();
            obj(c.moved).setPosition({from.x, start.y + rise + (from.y - obj(c.shape).position().y), from.z});
            steps(1);
            EXPECT_FALSE(touches(c.shape, {start.x, start.y})) << "rise " << rise;
            EXPECT_TRUE(touches(c.shape, {start.x, start.y + rise})) << "rise " << rise;
        }
    }
}

}  // namespace
}  // namespace crtest
