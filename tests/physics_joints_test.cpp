// Joints through the real runtime: a motor-driven two-wheel car from a template, welds that break under a
// falling weight, hinge motors that hold a ragdoll's pose, and joints that lose their connected body.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/physics_scene.h"

namespace crtest {
namespace {

using cr::FixedJoint;
using cr::HingeJoint;
using cr::JointMotor;
using cr::Ref;
using cr::RigidBody;
using cr::Vec2;
using cr::WheelJoint;

// A small car: a 20 kg body on two sprung wheels (children of the body) with a shared grippy material.
constexpr const char* kCarTemplate = R"({
  "name": "Car", "tag": "Car", "layer": 8,
  "components": [
    {"type": "RigidBody", "mass": 20, "continuous": true, "interpolate": true},
    {"type": "BoxCollider", "size": [2.0, 0.5]},
    {"type": "WheelJoint", "connectedBody": "Wheel_back", "anchor": [-0.7, -0.4],
     "suspension": {"dampingRatio": 0.7, "frequency": 7, "angle": 90}},
    {"type": "WheelJoint", "connectedBody": "Wheel_front", "anchor": [0.7, -0.4],
     "suspension": {"dampingRatio": 0.7, "frequency": 7, "angle": 90}}],
  "children": [
    {"name": "Wheel_back", "layer": 8, "position": [-0.7, -0.4], "components": [
      {"type": "RigidBody", "mass": 2}, {"type": "CircleCollider", "radius": 0.35, "material": "wheel"}]},
    {"name": "Wheel_front", "layer": 8, "position": [0.7, -0.4], "components": [
      {"type": "RigidBody", "mass": 2}, {"type": "CircleCollider", "radius": 0.35, "material": "wheel"}]}]
})";

// Flat from x = -30 to 10, a 15° climb to x = 30, then a plateau 5.36 m up.
constexpr const char* kSlopeScene = R"({"objects": [
  {"name": "Terrain", "tag": "Land", "layer": 9, "components": [
    {"type": "EdgeChainCollider", "points": [[-30, 0], [10, 0], [30, 5.36], [60, 5.36]]}]},
  {"template": "test_car", "position": [0, 0.9]}]})";

class PhysicsJoints : public PhysicsTest {
public:  // the table's cases reach the scene through these
    using PhysicsTest::comp;
    using PhysicsTest::obj;
    using PhysicsTest::seconds;
    using PhysicsTest::steps;

protected:
    void loadCarOnSlope() {
        file("materials/wheel.json", R"({"friction": 0.9, "bounciness": 0})");
        file("templates/test_car.json", kCarTemplate);
        load(kSlopeScene);
    }
    void drive(float motorSpeed) {
        for (auto* j : obj("/Car").getComponents<WheelJoint>()) {
            j->setUseMotor(true);
            j->setMotor({motorSpeed, 300});
        }
    }
};

TEST_F(PhysicsJoints, AMotorDrivenCarClimbsTheSlopeTurningItsWheelsClockwise) {
    loadCarOnSlope();
    seconds(0.5);  // settle on the suspension
    auto joints = obj("/Car").getComponents<WheelJoint>();
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_EQ(joints[0]->connectedBody->object().name(), "Wheel_back");  // listed in creation order
    EXPECT_NEAR(joints[0]->jointSpeed(), 0.0f, 5.0f);

    drive(-720);  // clockwise, as driving forward does
    seconds(1);
    EXPECT_LT(joints[0]->jointSpeed(), -300.0f);
    EXPECT_LT(joints[1]->jointSpeed(), -300.0f);
    EXPECT_GT(comp<RigidBody>("/Car").velocity().x, 1.0f);

    seconds(9);
    const cr::Vec3 top = obj("/Car").position();
    EXPECT_GT(top.x, 32.0f) << "the car did not get over the climb";
    EXPECT_GT(top.y, 5.36f + 0.3f) << "the car is not on the plateau";
    EXPECT_LT(top.y, 5.36f + 1.5f);
    EXPECT_LT(joints[0]->jointSpeed(), 0.0f);
    // The wheels stayed on their axles.
    const Vec2 back = obj("/Car/Wheel_back").position().xy();
    EXPECT_LT((back - obj("/Car").transformPoint({-0.7f, -0.4f})).length(), 0.25f);
}

TEST_F(PhysicsJoints, ReversingTurnsTheWheelsCounterClockwiseAndBacksTheCarAway) {
    loadCarOnSlope();
    seconds(0.5);
    drive(720);
    seconds(3);
    auto joints = obj("/Car").getComponents<WheelJoint>();
    EXPECT_GT(joints[0]->jointSpeed(), 300.0f);
    EXPECT_LT(obj("/Car").position().x, -5.0f);
    // Motor off: the car rolls on and its wheels turn freely with it.
    for (auto* j : joints) j->setUseMotor(false);
    seconds(0.2);
    EXPECT_GT(joints[0]->jointSpeed(), 0.0f);
}

// A motor set again to what it already is changes nothing: a car braked to sleep stays asleep, and only a
// new value wakes it (and then drives it), whichever field changes.
struct MotorChange {
    const char* what;
    bool useMotor;
    JointMotor motor;
};
TEST_F(PhysicsJoints, AMotorSetAgainToTheSameValuesLeavesASleepingCarAsleepAndANewValueWakesIt) {
    const MotorChange changes[] = {{"a new speed", true, {-720, 300}},
                                   {"a new torque", true, {0, 150}},
                                   {"the motor switched off", false, {0, 300}}};
    for (const MotorChange& change : changes) {
        SCOPED_TRACE(change.what);
        loadCarOnSlope();
        drive(0);  // held still by the motor
        seconds(6);
        auto& body = comp<RigidBody>("/Car");
        ASSERT_FALSE(body.isAwake()) << "the braked car did not settle";
        const cr::Vec3 rest = obj("/Car").position();
        for (int i = 0; i < 100; ++i) {
            drive(0);
            steps(1);
        }
        EXPECT_FALSE(body.isAwake()) << "setting the same motor every step woke the car";
        EXPECT_EQ(obj("/Car").position().x, rest.x);
        for (auto* j : obj("/Car").getComponents<WheelJoint>()) {
            j->setUseMotor(change.useMotor);
            j->setMotor(change.motor);
        }
        steps(1);
        EXPECT_TRUE(body.isAwake()) << "a new motor value did not wake the car";
    }
}

TEST_F(PhysicsJoints, ASofterSuspensionLetsTheBodySinkFurtherOnItsWheels) {
    loadCarOnSlope();
    seconds(2);
    const float stiff = obj("/Car").position().y;
    for (auto* j : obj("/Car").getComponents<WheelJoint>()) j->setSuspension({0.7f, 1.5f, 90});
    seconds(3);
    const float soft = obj("/Car").position().y;
    // Sag is g / (2πf)²: about 5 mm at 7 Hz, about 11 cm at 1.5 Hz.
    EXPECT_LT(soft, stiff - 0.06f);
}

// Written straight to the fields, as a scene script does: the step finds the change by comparing the fields.
TEST_F(PhysicsJoints, AWheelFieldWrittenDirectlyReachesTheJointAtTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(WheelJoint&)> write;  // null: nothing is written (the control)
        std::function<void(PhysicsJoints&, float restY)> expect;
    };
    const Case cases[] = {
        {"motor", [](WheelJoint& j) { j.useMotor = true; j.motor = {-720, 300}; },
         [](PhysicsJoints& t, float) {
             t.seconds(1);
             EXPECT_GT(t.comp<RigidBody>("/Car").velocity().x, 1.0f);
         }},
        {"no write: the car stays", nullptr,
         [](PhysicsJoints& t, float) {
             t.seconds(1);
             EXPECT_LT(std::fabs(t.comp<RigidBody>("/Car").velocity().x), 0.3f);
         }},
        {"suspension", [](WheelJoint& j) { j.suspension = {0.7f, 1.5f, 90}; },
         [](PhysicsJoints& t, float restY) {
             t.seconds(3);
             EXPECT_LT(t.obj("/Car").position().y, restY - 0.06f);
         }},
        {"anchor", [](WheelJoint& j) { j.anchor.y += 0.2f; },
         [](PhysicsJoints& t, float) {
             t.steps(1);
             // Rebuilt from the poses of the moment: the wheel's own anchor now lies 0.2 m above its centre.
             for (auto* j : t.obj("/Car").getComponents<WheelJoint>())
                 EXPECT_NEAR(j->connectedAnchor.y, 0.2f, 0.05f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadCarOnSlope();
        seconds(2);
        const float restY = obj("/Car").position().y;
        for (auto* j : obj("/Car").getComponents<WheelJoint>()) {
            EXPECT_NEAR(j->connectedAnchor.y, 0.0f, 0.05f);
            if (c.write) c.write(*j);
        }
        c.expect(*this, restY);
    }
}

// A static holder with a 2 kg piece welded beside it, as a crate holds its pieces; a weight hangs above the piece.
constexpr const char* kWeldScene = R"({"objects": [
  {"name": "Holder", "position": [0, 4], "components": [
    {"type": "RigidBody", "bodyType": "static"}, {"type": "BoxCollider", "size": [0.4, 0.4]}]},
  {"name": "Piece", "position": [0.7, 4], "layer": 11, "components": [
    {"type": "RigidBody", "mass": 2}, {"type": "BoxCollider", "size": [0.6, 0.6]}]},
  {"name": "Weight", "position": [0.8, 9], "layer": 11, "components": [
    {"type": "RigidBody", "mass": 60, "simulated": false}, {"type": "BoxCollider", "size": [0.8, 0.8]}]}]})";

TEST_F(PhysicsJoints, AWeldAddedDuringPlayHoldsItsPieceAndBreaksUnderAFallingWeight) {
    load(kWeldScene);
    auto* joint = obj("/Holder").addComponent<FixedJoint>();
    joint->setConnectedBody(&comp<RigidBody>("/Piece"));
    joint->setBreakForce(300);  // the piece's weight is 19.6 N
    const Ref<FixedJoint> ref = obj("/Holder").refTo(joint);
    EXPECT_TRUE(joint->isBuilt());
    EXPECT_NEAR(joint->connectedAnchor.x, -0.7f, 1e-4f);  // configured from the poses: the piece stays put
    EXPECT_NEAR(joint->connectedAnchor.y, 0.0f, 1e-4f);

    seconds(2);
    ASSERT_TRUE(ref) << "the weld broke under the piece's own weight";
    EXPECT_NEAR(obj("/Piece").position().y, 4.0f, 0.01f);
    EXPECT_NEAR(ref->reactionForce().y, 19.6f, 0.5f);

    comp<RigidBody>("/Weight").setSimulated(true);
    seconds(1.5);
    EXPECT_FALSE(ref) << "the weld held a 60 kg weight dropped from 4.5 m";
    EXPECT_EQ(obj("/Holder").getComponent<FixedJoint>(), nullptr);
    EXPECT_LT(obj("/Piece").position().y, 3.0f);  // loose and fallen
}

TEST_F(PhysicsJoints, AnUnbreakableWeldPlacedInTheSceneHoldsTheSameWeight) {
    load(replaced(kWeldScene, R"({"type": "BoxCollider", "size": [0.4, 0.4]})",
                  R"({"type": "BoxCollider", "size": [0.4, 0.4]}, {"type": "FixedJoint", "connectedBody": "/Piece"})"));
    const Ref<FixedJoint> ref = obj("/Holder").refTo(obj("/Holder").getComponent<FixedJoint>());
    ASSERT_TRUE(ref);
    comp<RigidBody>("/Weight").setSimulated(true);
    seconds(3);
    EXPECT_TRUE(ref);
    EXPECT_NEAR(obj("/Piece").position().y, 4.0f, 0.05f);
}

// A torso hanging still with five limbs: arms straight out, head up, legs down; each limb weighs 1 to 3 kg.
constexpr const char* kRagdollScene = R"({"objects": [
  {"name": "Alien", "position": [0, 3], "layer": 10, "components": [
    {"type": "RigidBody", "bodyType": "kinematic"}, {"type": "BoxCollider", "size": [0.5, 0.8]}],
   "children": [
    {"name": "Head", "position": [0, 0.6], "layer": 10, "components": [
      {"type": "RigidBody", "mass": 1}, {"type": "CircleCollider", "radius": 0.2}]},
    {"name": "ArmL", "position": [-0.6, 0.3], "layer": 10, "components": [
      {"type": "RigidBody", "mass": 1.5}, {"type": "BoxCollider", "size": [0.7, 0.15]}]},
    {"name": "ArmR", "position": [0.6, 0.3], "layer": 10, "components": [
      {"type": "RigidBody", "mass": 1.5}, {"type": "BoxCollider", "size": [0.7, 0.15]}]},
    {"name": "LegL", "position": [-0.15, -0.75], "layer": 10, "components": [
      {"type": "RigidBody", "mass": 3}, {"type": "BoxCollider", "size": [0.15, 0.7]}]},
    {"name": "LegR", "position": [0.15, -0.75], "layer": 10, "components": [
      {"type": "RigidBody", "mass": 3}, {"type": "BoxCollider", "size": [0.15, 0.7]}]}]}]})";

struct Limb {
    const char* name;
    Vec2 pivot;  // in the torso's frame: where the limb meets the torso
};
constexpr Limb kLimbs[] = {{"Head", {0, 0.4f}},        {"ArmL", {-0.25f, 0.3f}}, {"ArmR", {0.25f, 0.3f}},
                           {"LegL", {-0.15f, -0.4f}}, {"LegR", {0.15f, -0.4f}}};

TEST_F(PhysicsJoints, HingeMotorsWithTheDefaultTorqueHoldAPoseAndGoLimpWhenSwitchedOff) {
    load(kRagdollScene);
    cr::GameObject& alien = obj("/Alien");
    std::vector<HingeJoint*> hinges;
    for (const Limb& limb : kLimbs) {  // as the walking alien does at set-up
        auto* h = alien.addComponent<HingeJoint>();
        h->setConnectedBody(alien.findChild(limb.name)->getComponent<RigidBody>());
        h->setAnchor(limb.pivot);
        h->setUseMotor(true);
        hinges.push_back(h);
    }
    EXPECT_EQ(hinges[0]->getMotor().motorSpeed, 0.0f);
    EXPECT_EQ(hinges[0]->getMotor().maxMotorTorque, cr::kDefaultHingeMotorTorque);

    seconds(3);
    for (size_t i = 0; i < hinges.size(); ++i) {
        EXPECT_NEAR(hinges[i]->jointAngle(), 0.0f, 0.5f) << kLimbs[i].name;
        EXPECT_LT(comp<RigidBody>(std::string("/Alien/") + kLimbs[i].name).velocity().length(), 0.05f);
    }
    EXPECT_NEAR(obj("/Alien/ArmR").position().x, 0.6f, 0.02f);

    for (auto* h : hinges) h->setUseMotor(false);
    // The arms swing down about their shoulders like pendulums: the left one counter-clockwise, the right
    // one clockwise, hanging straight down a quarter swing later.
    float left = 0, right = 0, lowest = 3;
    for (int i = 0; i < 50; ++i) {
        steps(1);
        left = std::max(left, hinges[1]->jointAngle());
        right = std::min(right, hinges[2]->jointAngle());
        lowest = std::min(lowest, obj("/Alien/ArmR").position().y);
    }
    EXPECT_GT(left, 150.0f);
    EXPECT_LT(right, -150.0f);
    EXPECT_NEAR(lowest, 3 + 0.3f - 0.35f, 0.05f);
}

TEST_F(PhysicsJoints, AHeldRagdollDroppedOntoTheGroundKeepsItsPoseAndSettles) {
    load(replaced(replaced(kRagdollScene, R"("bodyType": "kinematic")", R"("mass": 8, "constraints": "freezeRotation")"),
                  R"({"objects": [)", R"({"objects": [)" + groundEntry() + ","));
    std::vector<HingeJoint*> hinges;
    for (const Limb& limb : kLimbs) {
        auto* h = obj("/Alien").addComponent<HingeJoint>();
        h->setConnectedBody(obj("/Alien").findChild(limb.name)->getComponent<RigidBody>());
        h->setAnchor(limb.pivot);
        h->setUseMotor(true);
        hinges.push_back(h);
    }
    seconds(4);
    // The landing bends the arms a little (about 7.6°: as much with any torque from 300 N·m up, so this is
    // the solver's limit, not the motor's); nothing flies apart and the figure comes to rest.
    for (size_t i = 0; i < hinges.size(); ++i) EXPECT_NEAR(hinges[i]->jointAngle(), 0.0f, 10.0f) << kLimbs[i].name;
    for (const Limb& limb : kLimbs)
        EXPECT_LT(comp<RigidBody>(std::string("/Alien/") + limb.name).velocity().length(), 0.05f) << limb.name;
    EXPECT_NEAR(obj("/Alien").position().y, 1.1f, 0.05f);  // standing on its legs
    EXPECT_LT(comp<RigidBody>("/Alien").velocity().length(), 0.05f);
    EXPECT_NEAR(obj("/Alien").rotation(), 0.0f, 0.01f);
}

TEST_F(PhysicsJoints, AJointWhoseConnectedBodyIsDestroyedHoldsNothingAndStaysOnItsObject) {
    load(kRagdollScene);
    auto* h = obj("/Alien").addComponent<HingeJoint>();
    h->setConnectedBody(&comp<RigidBody>("/Alien/ArmR"));
    h->setAnchor({0.25f, 0.3f});
    const Ref<HingeJoint> ref = obj("/Alien").refTo(h);
    seconds(0.2);
    ASSERT_TRUE(h->isBuilt());
    scene().destroy(obj("/Alien/ArmR"));
    EXPECT_FALSE(h->connectedBody);
    seconds(0.5);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ref->isBuilt());
    EXPECT_EQ(ref->jointAngle(), 0.0f);
    // A new connected body set during play is joined before the next step.
    ref->setConnectedBody(&comp<RigidBody>("/Alien/ArmL"));
    EXPECT_TRUE(ref->isBuilt());
}

TEST_F(PhysicsJoints, AJointOnAnObjectWithoutABodyIsLoggedAndHoldsOnceABodyIsAdded) {
    load(kRagdollScene);
    cr::GameObject& post = scene().createObject("Post");
    post.setPosition({0.6f, 4, 0});
    auto* h = post.addComponent<HingeJoint>();
    h->setConnectedBody(&comp<RigidBody>("/Alien/ArmR"));
    EXPECT_FALSE(h->isBuilt());
    EXPECT_NE(lastLog().find("HingeJoint on '/Post' needs a RigidBody on its own object"), std::string::npos) << lastLog();
    post.addComponent<RigidBody>()->setBodyType(cr::BodyType::Static);
    EXPECT_TRUE(h->isBuilt());
}

}  // namespace
}  // namespace crtest
