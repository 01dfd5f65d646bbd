// Contact reports through the real runtime: who hears them and in which order, triggers entering and
// leaving once, one report per touching pair however many edges touch, hidden objects, shapes that turn
// every frame, and handlers that destroy objects while reports are still due.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/physics_scene.h"

namespace crtest {
namespace {

using cr::GameObject;
using cr::RigidBody;
using cr::Vec2;
using Lines = std::vector<std::string>;

class PhysicsContacts : public PhysicsTest {};

// A ball whose shape sits on a child object falls through a trigger zone onto the ground.
constexpr const char* kZoneScene = R"({"objects": [
  {"name": "Ground", "tag": "Land", "layer": 9, "position": [0, -0.5], "components": [
    {"type": "BoxCollider", "size": [100, 1]}, {"type": "ContactProbe"}]},
  {"name": "Zone", "position": [0, 3], "components": [
    {"type": "BoxCollider", "size": [4, 1], "isTrigger": true}, {"type": "ContactProbe"}]},
  {"name": "Ball", "position": [0, 6], "components": [{"type": "RigidBody"}, {"type": "ContactProbe"}],
   "children": [{"name": "Skin", "components": [{"type": "CircleCollider", "radius": 0.25}, {"type": "ContactProbe"}]}]}]})";

TEST_F(PhysicsContacts, ATriggerReportsEnterAndExitOnceEachToBothSidesAndTheirBodies) {
    load(kZoneScene);
    seconds(3);
    EXPECT_EQ(contacts().lines, (Lines{"enter Zone<-Skin", "enter Skin<-Zone", "enter Ball<-Zone",  //
                                       "exit Zone<-Skin", "exit Skin<-Zone", "exit Ball<-Zone",     //
                                       "collision Ground<-Skin", "collision Skin<-Ground", "collision Ball<-Ground"}));
    // The ball's report names the ground; the normal points from the ball towards it.
    ASSERT_EQ(contacts().contacts.size(), 3u);
    const cr::Contact& c = contacts().contacts[2];
    EXPECT_EQ(c.other, &obj("/Ground"));
    EXPECT_EQ(c.otherBody, &obj("/Ground"));  // the ground has no rigid body: its own object
    EXPECT_NEAR(c.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(c.relativeSpeed, std::sqrt(2 * 9.81f * 5.75f), 0.6f);  // fallen 5.75 m
    EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
    const cr::Contact& g = contacts().contacts[0];  // the ground's report names the ball's shape and body
    EXPECT_EQ(g.other, &obj("/Ball/Skin"));
    EXPECT_EQ(g.otherBody, &obj("/Ball"));
    EXPECT_NEAR(g.normal.y, 1.0f, 1e-3f);
}

TEST_F(PhysicsContacts, ABallRollingOverManyEdgesOfTheTerrainReportsOneCollision) {
    std::string points;
    for (int i = 0; i <= 80; ++i)
        points += (i ? ", [" : "[") + std::to_string(i * 0.5 - 10) + ", " + std::to_string(-0.02 * i * 0.5) + "]";
    load(R"({"objects": [
      {"name": "Terrain", "layer": 9, "components": [{"type": "EdgeChainCollider", "points": [)" + points + R"(]},
        {"type": "ContactProbe"}]},
      {"name": "Ball", "position": [-9, 0.6], "components": [
        {"type": "RigidBody", "velocity": [5, 0]}, {"type": "CircleCollider", "radius": 0.4}, {"type": "ContactProbe"}]}]})");
    seconds(3);
    EXPECT_GT(obj("/Ball").position().x, 0.0f);               // it rolled across many edges...
    EXPECT_NEAR(obj("/Ball").position().y, 0.4f - 0.02f * (obj("/Ball").position().x + 10), 0.02f);  // ...on top
    EXPECT_EQ(contacts().count("collision Ball<-Terrain"), 1);  // ...and touched the terrain once
    EXPECT_EQ(contacts().count("collision Terrain<-Ball"), 1);
}

struct DestroyCase {
    const char* name;
    // Called for each report with (receiver, other); returns the object to destroy, if any.
    std::function<GameObject*(GameObject& receiver, GameObject& other)> destroy;
    Lines expected;
};

// Two balls land in the same step; the ground's shape was made first, so its side of each pair hears first.
TEST_F(PhysicsContacts, DestroyingObjectsFromInsideAReportDropsTheReportsTheyWouldHaveReceivedOrSent) {
    const DestroyCase cases[] = {
        {"the ground destroys each ball it hears about",
         [](GameObject& r, GameObject& other) { return r.name() == "Ground" ? &other : nullptr; },
         {"collision Ground<-A", "collision Ground<-B"}},
        {"ball A destroys ball B",
         [this](GameObject& r, GameObject&) { return r.name() == "A" ? &obj("/B") : nullptr; },
         {"collision Ground<-A", "collision A<-Ground"}},
        {"the ground destroys itself",
         [](GameObject& r, GameObject&) { return r.name() == "Ground" ? &r : nullptr; },
         {"collision Ground<-A"}},
        {"nobody destroys anything",
         [](GameObject&, GameObject&) { return nullptr; },
         {"collision Ground<-A", "collision A<-Ground", "collision Ground<-B", "collision B<-Ground"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        load(R"({"objects": [)" + groundEntry() + R"(,
          {"name": "A", "position": [-2, 2], "components": [
            {"type": "RigidBody"}, {"type": "CircleCollider", "radius": 0.3}, {"type": "ContactProbe"}]},
          {"name": "B", "position": [2, 2], "components": [
            {"type": "RigidBody"}, {"type": "CircleCollider", "radius": 0.3}, {"type": "ContactProbe"}]}]})");
        contacts() = {};
        contacts().onReport = [this, &tc](GameObject& receiver, const std::string&, GameObject& other) {
            if (GameObject* victim = tc.destroy(receiver, other)) scene().destroy(*victim);
        };
        seconds(2);  // more steps after the destruction must be harmless
        EXPECT_EQ(contacts().lines, tc.expected);
        contacts().onReport = nullptr;
    }
}

TEST_F(PhysicsContacts, AHiddenObjectTakesPartInNoContactAndTheOtherSideHearsItLeave) {
    load(R"({"objects": [)" + groundEntry() + R"(,
      {"name": "Shelf", "position": [0, 2], "components": [{"type": "BoxCollider", "size": [2, 0.2]}]},
      {"name": "Zone", "position": [0, 2.5], "components": [
        {"type": "BoxCollider", "size": [2, 0.8], "isTrigger": true}, {"type": "ContactProbe"}]},
      {"name": "Ball", "position": [0, 2.4], "components": [
        {"type": "RigidBody"}, {"type": "CircleCollider", "radius": 0.25}, {"type": "ContactProbe"}]}]})");
    seconds(1);
    EXPECT_EQ(contacts().count("enter Zone<-Ball"), 1);
    EXPECT_NEAR(obj("/Ball").position().y, 2.35f, 0.02f);  // resting on the shelf, inside the zone
    contacts() = {};

    obj("/Ball").setActive(false);
    seconds(0.5);
    EXPECT_EQ(contacts().lines, (Lines{"exit Zone<-Ball"}));  // the hidden ball itself hears nothing
    EXPECT_NEAR(obj("/Ball").position().y, 2.35f, 0.02f);    // its body is off too
    contacts() = {};

    obj("/Ball").setActive(true);
    seconds(0.5);
    EXPECT_EQ(contacts().lines, (Lines{"collision Ball<-Shelf", "enter Zone<-Ball", "enter Ball<-Zone"}));
    obj("/Shelf").setActive(false);
    seconds(1);
    EXPECT_NEAR(obj("/Ball").position().y, 0.25f, 0.02f);  // fell through the hidden shelf
}

// A blade turned by game code every frame (as the car's cutter is) stays one contact with what it touches.
TEST_F(PhysicsContacts, AShapeTurnedEveryFrameStaysInOneContact) {
    load(R"({"objects": [)" + groundEntry() + R"(,
      {"name": "Cart", "position": [0, 1.3], "components": [{"type": "RigidBody", "bodyType": "kinematic"}],
       "children": [{"name": "Blade", "position": [0.5, -0.5], "components": [
         {"type": "BoxCollider", "size": [0.1, 1.2], "isTrigger": true}, {"type": "ContactProbe"}]}]},
      {"name": "Target", "position": [0.5, 0.5], "components": [
        {"type": "RigidBody"}, {"type": "BoxCollider", "size": [1, 1]}, {"type": "ContactProbe"}]}]})");
    GameObject& blade = obj("/Cart/Blade");
    int angle = 0;
    for (int frame = 0; frame < 120; ++frame) {
        angle = angle + 10 > 360 ? 0 : angle + 10;
        blade.setRotation(static_cast<float>(angle));
        runtime->frame(1.0 / 60);
    }
    EXPECT_EQ(contacts().count("enter Blade<-Target"), 1);
    EXPECT_EQ(contacts().count("enter Target<-Blade"), 1);
    EXPECT_EQ(contacts().count("exit Blade<-Target"), 0);
    obj("/Cart").setPosition({10, 1.3, 0});  // game code moves the cart away
    seconds(0.2);
    EXPECT_EQ(contacts().count("exit Target<-Blade"), 1);
}

}  // namespace
}  // namespace crtest
