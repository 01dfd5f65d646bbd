// The physics in scene files: every field by its name, shared materials, concave polygons, and the clear
// errors that refuse a malformed entry.
#include <gtest/gtest.h>

#include "platform/physics/convex_split.h"
#include "support/physics_scene.h"

namespace crtest {
namespace {

using cr::Vec2;

// Loads scene text through the real loader and checks what arrives in the components, or which
// error refuses it. Valid fields are read back both through the C++ members and through the type
// information, which must return the spelling used in the file. Further tests follow a material
// shared by several colliders and a concave polygon through simulation. The last one calls the
// polygon splitter directly and checks its pieces by geometry alone.
class PhysicsSceneFormat : public PhysicsTest {
protected:
    // A field as reports and the runner read it: "RigidBody.bodyType".
    nlohmann::json field(const std::string& path, const std::string& typeDotField) {
        // "RigidBody.bodyType" has its dot at index 9, so the first 9 characters give the type
        // name and the text from index 10 on gives the field name.
        const size_t dot = typeDotField.find('.');
        for (auto& c : obj(path).components())
            if (c->typeName() == typeDotField.substr(0, dot))
                if (auto* f = c->typeInfo()->field(typeDotField.substr(dot + 1))) return f->get(*c);
        // Throwing makes a misspelled name fail the test at once, instead of handing back a null
        // value to compare.
        throw std::runtime_error("no field " + typeDotField + " on " + path);
    }
};

TEST_F(PhysicsSceneFormat, EveryFieldIsReadByItsName) {
    // The collider names this file as "ice", without folder or extension.
    file("materials/ice.json", R"({"friction": 0.05, "bounciness": 0.2})");
    load(R"({"objects": [
      {"name": "Body", "components": [
        {"type": "RigidBody", "bodyType": "kinematic", "mass": 3, "useAutoMass": false, "gravityScale": 0.5,
         "linearDrag": 0.1, "angularDrag": 0.2, "simulated": false, "continuous": true, "interpolate": true,
         "constraints": "freezeRotation", "velocity": [1, 2], "angularVelocity": 90},
        {"type": "BoxCollider", "isTrigger": true, "offset": [0.5, 0], "density": 2, "material": "ice",
         "size": [2, 1], "edgeRadius": 0.05},
        {"type": "CapsuleCollider", "size": [0.4, 1.5], "horizontal": true},
        {"type": "WheelJoint", "connectedBody": "/Other", "anchor": [1, -1], "connectedAnchor": [0, 0.5],
         "autoConfigureConnectedAnchor": false, "useMotor": true, "motor": {"motorSpeed": -100, "maxMotorTorque": 50},
         "suspension": {"dampingRatio": 0.5, "frequency": 7, "angle": 80}},
        {"type": "HingeJoint", "connectedBody": "/Other", "useMotor": true, "motor": {"motorSpeed": 600},
         "breakForce": 250},
        {"type": "FixedJoint", "connectedBody": "/Other", "breakForce": "infinity"}]},
      {"name": "Other", "position": [3, 0], "components": [
        {"type": "RigidBody"}, {"type": "CircleCollider", "radius": 0.3},
        {"type": "PolygonCollider", "points": [[0, 0], [1, 0], [0, 1]]},
        {"type": "EdgeChainCollider", "points": [[-1, 0], [0, 0.2], [1, 0]]}]}]})");
    auto& rb = comp<cr::RigidBody>("/Body");
    EXPECT_EQ(rb.bodyType, cr::BodyType::Kinematic);
    EXPECT_EQ(rb.constraints, cr::BodyConstraints::FreezeRotation);
    EXPECT_FALSE(rb.isSimulated());
    EXPECT_TRUE(rb.continuous && rb.interpolate);
    EXPECT_EQ(rb.velocity(), (Vec2{1, 2}));
    EXPECT_NEAR(rb.angularVelocity(), 90.0f, 1e-3f);
    // Read through the type information, an enum comes back as the word used in the scene file,
    // not as a number.
    EXPECT_EQ(field("/Body", "RigidBody.bodyType"), "kinematic");
    EXPECT_EQ(field("/Body", "RigidBody.constraints"), "freezeRotation");

    auto& box = comp<cr::BoxCollider>("/Body");
    EXPECT_TRUE(box.isTrigger());
    EXPECT_EQ(box.offset(), (Vec2{0.5f, 0}));
    ASSERT_TRUE(box.material());
    EXPECT_FLOAT_EQ(box.material()->friction(), 0.05f);
    EXPECT_FLOAT_EQ(box.material()->bounciness(), 0.2f);
    EXPECT_TRUE(comp<cr::CapsuleCollider>("/Body").horizontal());

    auto& wheel = comp<cr::WheelJoint>("/Body");
    // Compares addresses: the path must resolve to the very body on Other, although Other stands
    // after Body in the scene.
    EXPECT_EQ(wheel.connectedBody.get(), &comp<cr::RigidBody>("/Other"));
    EXPECT_EQ(wheel.getMotor(), (cr::JointMotor{-100, 50}));
    EXPECT_EQ(wheel.getSuspension(), (cr::JointSuspension{0.5f, 7, 80}));
    EXPECT_EQ(wheel.connectedAnchor, (Vec2{0, 0.5f}));  // kept: not configured automatically
    auto& hinge = comp<cr::HingeJoint>("/Body");
    EXPECT_EQ(hinge.getMotor(), (cr::JointMotor{600, cr::kDefaultHingeMotorTorque}));  // an unnamed member keeps its default
    EXPECT_EQ(hinge.breakForce, 250.0f);
    EXPECT_EQ(field("/Body", "HingeJoint.breakForce"), 250.0);
    // JSON has no number for infinity, so an unbreakable joint is written and read back as a word,
    // while the finite 250 above stays a number.
    EXPECT_EQ(field("/Body", "FixedJoint.breakForce"), "infinity");
    EXPECT_EQ(field("/Body", "WheelJoint.motor"), (nlohmann::json{{"motorSpeed", -100}, {"maxMotorTorque", 50}}));
    EXPECT_EQ(comp<cr::FixedJoint>("/Body").breakForce, std::numeric_limits<float>::infinity());
    EXPECT_EQ(comp<cr::PolygonCollider>("/Other").points().size(), 3u);
    EXPECT_EQ(comp<cr::EdgeChainCollider>("/Other").points().size(), 3u);
}

TEST_F(PhysicsSceneFormat, MalformedPhysicsEntriesAreRefusedWithAClearError) {
    // The two bad materials differ: one has a known key with a value out of range, the other a
    // misspelled key. Both errors must surface through the collider that names the material.
    file("materials/bad.json", R"({"friction": -1})");
    file("materials/typo.json", R"({"fricton": 0.5})");
    // Each row holds one faulty component and a part of the error it must cause. Most parts begin
    // with the type and field, so a refusal for another reason does not pass.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "RigidBody", "bodyType": "wobbly"})",
         "RigidBody.bodyType: expected \"dynamic\", \"kinematic\" or \"static\""},
        {R"({"type": "RigidBody", "constraints": "frozen"})", "RigidBody.constraints: expected \"none\" or \"freezeRotation\""},
        {R"({"type": "RigidBody", "mass": 0})", "RigidBody.mass: mass must be positive"},
        {R"({"type": "RigidBody", "mass": "heavy"})", "RigidBody.mass: expected a number"},
        {R"({"type": "RigidBody", "linearDrag": -1})", "RigidBody.linearDrag: linearDrag must not be negative"},
        {R"({"type": "RigidBody", "spin": 1})", "RigidBody.spin: unknown field"},
        {R"({"type": "CircleCollider", "radius": 0})", "CircleCollider.radius: radius must be positive"},
        {R"({"type": "BoxCollider", "size": [1, -1]})", "BoxCollider.size: size must be positive in x and y"},
        {R"({"type": "BoxCollider", "size": [1]})", "BoxCollider.size: expected [x, y]"},
        {R"({"type": "CapsuleCollider", "size": [0, 1]})", "CapsuleCollider.size: size must be positive"},
        {R"({"type": "PolygonCollider", "points": [[0, 0], [1, 0]]})", "PolygonCollider.points: a polygon needs at least 3 points"},
        {R"({"type": "PolygonCollider", "points": [[0, 0], [1, 1], [1, 0], [0, 1]]})", "PolygonCollider.points: the points must outline"},
        {R"({"type": "EdgeChainCollider", "points": [[0, 0], [-1, 0]]})", "EdgeChainCollider.points: chain points must run left to right"},
        {R"({"type": "EdgeChainCollider", "points": [[0, 0], [0.001, 0]]})", "closer than 1 cm"},
        {R"({"type": "BoxCollider", "material": "nowhere"})", "BoxCollider.material: missing asset 'materials/nowhere.json'"},
        {R"({"type": "BoxCollider", "material": "../scenes/T"})", "BoxCollider.material: material name"},
        {R"({"type": "BoxCollider", "material": "bad"})", "assets/materials/bad.json: \"friction\" must not be negative"},
        {R"({"type": "BoxCollider", "material": "typo"})", "unknown key \"fricton\""},
        {R"({"type": "HingeJoint", "motor": {"speed": 5}})", "HingeJoint.motor: unknown member \"speed\""},
        {R"({"type": "HingeJoint", "motor": {"maxMotorTorque": -5}})", "maxMotorTorque must not be negative"},
        {R"({"type": "HingeJoint", "breakForce": -5})", "HingeJoint.breakForce: a break force must be positive"},
        {R"({"type": "WheelJoint", "suspension": {"frequency": -1}})", "WheelJoint.suspension: frequency must not be negative"},
        {R"({"type": "WheelJoint", "suspension": {"angle": "up"}})", "WheelJoint.suspension: angle: expected a number"},
        {R"({"type": "FixedJoint", "connectedBody": "/Plain"})", "FixedJoint.connectedBody: the object has no RigidBody"},
        {R"({"type": "FixedJoint", "connectedBody": "/Nobody"})", "no object at path '/Nobody'"},
    };
    for (auto [entry, message] : cases) {
        SCOPED_TRACE(entry);
        // Plain has no components, which makes it the target for the row that connects a joint to
        // an object without a RigidBody. The explicit std::string is needed because two character
        // pointers cannot be joined with +.
        const bool ok = tryLoad(std::string(R"({"objects": [{"name": "Plain"}, {"name": "Thing", "components": [)") + entry + "]}]}");
        EXPECT_FALSE(ok);
        EXPECT_NE(lastLog().find(message), std::string::npos) << lastLog();
        // The error must also name the object that holds the faulty entry, which stays Thing even
        // when the joint points at Plain or at nothing.
        EXPECT_NE(lastLog().find("object '/Thing'"), std::string::npos) << lastLog();
    }
}

// Two crates on a slope share one material: changing its friction once lets both slide.
TEST_F(PhysicsSceneFormat, CollidersSharingAMaterialFollowOneChangeOfItsFriction) {
    // A box on a 20 degree slope holds while friction exceeds tan 20, about 0.36. The value 1 is
    // well above that and the 0.05 set later is well below.
    file("materials/grip.json", R"({"friction": 1})");
    // Both crates start about 2 cm above the slope's surface, 3 to either side of its middle. The
    // slope uses the same material, so both sides of each contact have equal friction.
    load(R"({"objects": [
      {"name": "Slope", "rotation": -20, "components": [
        {"type": "BoxCollider", "size": [40, 1], "material": "grip"}]},
      {"name": "A", "position": [-2.476, 1.985], "rotation": -20, "components": [
        {"type": "RigidBody"}, {"type": "BoxCollider", "size": [1, 1], "material": "grip"}]},
      {"name": "B", "position": [3.168, -0.068], "rotation": -20, "components": [
        {"type": "RigidBody"}, {"type": "BoxCollider", "size": [1, 1], "material": "grip"}]}]})");
    auto& a = comp<cr::BoxCollider>("/A");
    auto& b = comp<cr::BoxCollider>("/B");
    // Equal pointers, not just equal values: the change made below through one crate can reach the
    // other only if they hold the same instance.
    ASSERT_EQ(a.material(), b.material());  // one instance per name in the scene
    EXPECT_EQ(a.material(), world().material("grip"));
    // Lets the crates drop the last 2 cm and settle, so that the next second measures creep on the
    // slope and not the landing.
    seconds(2);
    const Vec2 restA = obj("/A").position().xy(), restB = obj("/B").position().xy();
    seconds(1);
    EXPECT_LT((obj("/A").position().xy() - restA).length(), 0.01f);  // held by friction on the slope

    // Set through A alone. B and the slope must follow, and the contacts that already exist must
    // take up the new value.
    a.material()->setFriction(0.05f);  // as the wheel upgrade sets the wheels' friction
    seconds(1);
    // With gravity of 9.81 the crate gains about 2.9 m/s each second, from 9.81 * (sin 20 - 0.05 *
    // cos 20), and slides about 1.4 in the first one. That leaves a margin over the limit of 1.
    EXPECT_GT((obj("/A").position().xy() - restA).length(), 1.0f);
    EXPECT_GT((obj("/B").position().xy() - restB).length(), 1.0f);

    load(R"({"objects": []})");  // a new scene reads its own copy
    // The value comes from the file again, so the 0.05 set during play neither lasts into the next
    // scene nor gets written back.
    EXPECT_FLOAT_EQ(world().material("grip")->friction(), 1.0f);
}

TEST_F(PhysicsSceneFormat, AConcavePolygonIsSplitIntoConvexPartsThatHoldWhatRestsInItsNotch) {
    // A U shape: a box dropped into the notch rests on the notch floor, not on a hull across the top.
    load(R"({"objects": [
      {"name": "Cup", "components": [{"type": "PolygonCollider",
        "points": [[-2, 0], [2, 0], [2, 2], [1, 2], [1, 0.5], [-1, 0.5], [-1, 2], [-2, 2]]}]},
      {"name": "Box", "position": [0, 3], "components": [
        {"type": "RigidBody"}, {"type": "BoxCollider", "size": [1, 1]}]}]})");
    seconds(2);
    // The notch floor is at y 0.5 and half the box is 0.5, which gives 1.0. A hull closed across
    // the top at 2 would hold the box at 2.5 instead.
    EXPECT_NEAR(obj("/Box").position().y, 1.0f, 0.03f);
}

TEST(PhysicsConvexSplit, PiecesAreConvexSmallAndCoverTheOutline) {
    using cr::physics::Outline;
    // The third outline is already convex but has 11 points, so only the limit on points per piece
    // forces a split. The L and the U are split because of their inner corners.
    const Outline cases[] = {
        {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}},                          // L, counter-clockwise
        {{0, 4}, {1, 4}, {1, 1}, {4, 1}, {4, 0}, {0, 0}},                          // the same, clockwise
        {{0, 0}, {1, 0}, {2, 0.1f}, {3, 0.4f}, {4, 1}, {4.5f, 2}, {4.6f, 3}, {4.5f, 4}, {4, 5}, {3, 5.6f}, {0, 6}},
        {{-2, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 0.5f}, {-1, 0.5f}, {-1, 2}, {-2, 2}},  // U
    };
    for (const auto& outline : cases) {
        // The second argument caps the points of a piece; the loop below holds each piece to
        // between 3 and 8.
        const auto pieces = cr::physics::splitConvex(outline, 8);
        ASSERT_FALSE(pieces.empty());
        float area = 0;
        for (const auto& p : pieces) {
            EXPECT_LE(p.size(), 8u);
            EXPECT_GE(p.size(), 3u);
            for (size_t i = 0; i < p.size(); ++i) {
                // The remainder wraps past the last point: in a piece of four, i = 3 takes points
                // 3, 0 and 1.
                const Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
                // The cross product of two edges in a row is positive for a left turn. Requiring
                // more than zero at each corner also refuses three points in line, and shows that
                // pieces run counter-clockwise even when the outline was clockwise.
                EXPECT_GT((b - a).x * (c - b).y - (b - a).y * (c - b).x, 0.0f) << "a piece is not convex";
            }
            area += cr::physics::signedArea(p);
        }
        // Convex pieces could still leave a gap or overlap, which would make the sum too small or
        // too large. The L must add up to 4 + 3 = 7, and its clockwise twin has a signed area of
        // -7, hence the absolute value.
        EXPECT_NEAR(area, std::fabs(cr::physics::signedArea(outline)), 1e-4f);
    }
    // An empty list is how the splitter refuses an outline, so callers have to check for it before
    // using the pieces.
    EXPECT_TRUE(cr::physics::splitConvex({{0, 0}, {1, 1}, {1, 0}, {0, 1}}).empty());  // crosses itself
    EXPECT_TRUE(cr::physics::splitConvex({{0, 0}, {1, 0}, {2, 0}}).empty());          // no area
}

}  // namespace
}  // namespace crtest
