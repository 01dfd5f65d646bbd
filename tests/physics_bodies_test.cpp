// Bodies through the real runtime: falling, resting, poses flowing both ways, simulation on and off,
// interpolation for display and the step length of slow motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/physics_scene.h"

namespace crtest {
namespace {

using cr::Vec2;

class PhysicsBodies : public PhysicsTest {};

TEST_F(PhysicsBodies, ADroppedBoxFallsAndComesToRestOnTheGround) {
    load(R"({"objects": [)" + groundEntry() + R"(,
      {"name": "Box", "position": [0, 3], "components": [
        {"type": "RigidBody", "mass": 2}, {"type": "BoxCollider", "size": [1, 1]}]}]})");
    seconds(0.5);
    const float midway = obj("/Box").position().y;
    EXPECT_LT(midway, 2.2f);  // ½·g·t² ≈ 1.2 m fallen
    EXPECT_GT(midway, 1.5f);
    seconds(3);
    EXPECT_NEAR(obj("/Box").position().y, 0.5f, 0.03f);
    EXPECT_NEAR(comp<cr::RigidBody>("/Box").getMass(), 2.0f, 1e-4f);
}

TEST_F(PhysicsBodies, ABodyThatIsNotSimulatedNeitherMovesNorCollidesUntilSwitchedOn) {
    load(R"({"objects": [)" + groundEntry() + R"(,
      {"name": "Frozen", "position": [0, 2], "components": [
        {"type": "RigidBody", "simulated": false}, {"type": "BoxCollider", "size": [2, 0.5]}, {"type": "ContactProbe"}]},
      {"name": "Ball", "position": [0, 5], "components": [
        {"type": "RigidBody"}, {"type": "CircleCollider", "radius": 0.25}, {"type": "ContactProbe"}]}]})");
    seconds(2);
    EXPECT_EQ(obj("/Frozen").position().y, 2.0f);
    EXPECT_NEAR(obj("/Ball").position().y, 0.25f, 0.02f);  // fell straight through it
    EXPECT_EQ(contacts().count("collision Ball<-Frozen"), 0);
    EXPECT_EQ(contacts().count("collision Frozen<-Ball"), 0);

    comp<cr::RigidBody>("/Frozen").setSimulated(true);
    EXPECT_TRUE(comp<cr::RigidBody>("/Frozen").isSimulated());
    seconds(2);
    EXPECT_LT(obj("/Frozen").position().y, 1.0f);
    EXPECT_EQ(contacts().count("collision Frozen<-Ball"), 1);  // landed on the ball
}

TEST_F(PhysicsBodies, MovingAnObjectFromGameCodeMovesItsBodyAndThoseOfItsChildren) {
    load(R"({"objects": [)" + groundEntry() + R"(,
      {"name": "Box", "position": [0, 0.5], "components": [
        {"type": "RigidBody"}, {"type": "BoxCollider", "size": [1, 1]}]},
      {"name": "Rack", "position": [-10, 0], "children": [
        {"name": "Hook", "position": [0, 3], "rotation": 30, "components": [
          {"type": "RigidBody", "bodyType": "kinematic"}, {"type": "BoxCollider", "size": [1, 0.2]}]}]}]})");
    seconds(0.5);
    obj("/Box").setPosition({5, 3, 0});
    steps(1);
    EXPECT_NEAR(comp<cr::RigidBody>("/Box").position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(obj("/Box").position().y, 3.0f, 0.02f);
    seconds(1.5);
    EXPECT_NEAR(obj("/Box").position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(obj("/Box").position().y, 0.5f, 0.03f);

    obj("/Rack").setPosition({-20, 1, 0});  // the hook's parent: the body follows its object
    obj("/Rack").setRotation(15);
    steps(1);
    const cr::Vec3 hook = obj("/Rack/Hook").position();
    EXPECT_NEAR(comp<cr::RigidBody>("/Rack/Hook").position().x, hook.x, 1e-4f);
    EXPECT_NEAR(comp<cr::RigidBody>("/Rack/Hook").position().y, hook.y, 1e-4f);
    EXPECT_NEAR(comp<cr::RigidBody>("/Rack/Hook").rotation(), 45.0f, 1e-3f);
    EXPECT_NEAR(hook.y, 1 + 3 * std::cos(15 * cr::kDegToRad), 1e-4f);
}

// A body on a child of another body keeps its own place in the world while its parent falls away.
TEST_F(PhysicsBodies, ABodyOnAChildObjectKeepsItsWorldPoseWhenItsParentBodyMoves) {
    load(R"({"objects": [)" + groundEntry() + R"(,
      {"name": "Shelf", "position": [3, 2], "components": [{"type": "BoxCollider", "size": [1, 0.2]}]},
      {"name": "Torso", "position": [0, 4], "components": [
        {"type": "RigidBody"}, {"type": "BoxCollider", "size": [0.5, 0.5]}],
       "children": [{"name": "Part", "position": [3, -1.5], "components": [
         {"type": "RigidBody"}, {"type": "BoxCollider", "size": [0.3, 0.3]}]}]}]})");
    seconds(2);
    EXPECT_NEAR(obj("/Torso").position().y, 0.25f, 0.02f);
    const cr::Vec3 part = obj("/Torso/Part").position();
    EXPECT_NEAR(part.x, 3.0f, 0.01f);
    EXPECT_NEAR(part.y, 2.1f + 0.15f, 0.02f);  // resting on the shelf
    EXPECT_NEAR(comp<cr::RigidBody>("/Torso/Part").position().y, part.y, 1e-4f);
}

// Frames at 60 per second, steps at 50: without interpolation the shown pose stands still in one frame of six.
TEST_F(PhysicsBodies, InterpolationMovesAShownBodyEvenlyEveryFrameWithoutChangingItsTruePose) {
    for (bool interpolate : {false, true}) {
        SCOPED_TRACE(interpolate ? "interpolated" : "not interpolated");
        load(std::string(R"({"objects": [{"name": "Slider", "components": [
          {"type": "RigidBody", "bodyType": "kinematic", "velocity": [3, 0], "interpolate": )") +
             (interpolate ? "true" : "false") + R"(}, {"type": "BoxCollider"}]}]})");
        for (int i = 0; i < 12; ++i) runtime->frame(1.0 / 60);
        float least = 1, most = 0;
        for (int i = 0; i < 60; ++i) {
            const float before = obj("/Slider").position().x;
            runtime->frame(1.0 / 60);
            const float moved = obj("/Slider").position().x - before;
            least = std::min(least, moved);
            most = std::max(most, moved);
            const float truth = comp<cr::RigidBody>("/Slider").position().x;
            EXPECT_NEAR(truth, 3.0f * 0.02f * static_cast<float>(world().stepCount()), 1e-3f);
        }
        if (interpolate) {
            EXPECT_NEAR(least, 0.05f, 0.002f);  // 3 m/s over 1/60 s, every frame
            EXPECT_NEAR(most, 0.05f, 0.002f);
        } else {
            EXPECT_NEAR(least, 0.0f, 1e-5f);    // judder: a frame without a step...
            EXPECT_NEAR(most, 0.06f, 1e-3f);    // ...among frames of a whole step
        }
    }
}

// The walking drive of an interpolated body reads its true pose in the physics step.
class TruePoseProbe : public cr::Component {
public:
    float worst = 0;
    void onFixedStep() override {
        auto* rb = object().getComponent<cr::RigidBody>();
        const Vec2 shown = object().position().xy(), truth = rb->position();
        worst = std::max({worst, std::fabs(shown.x - truth.x), std::fabs(shown.y - truth.y)});
    }
};

TEST_F(PhysicsBodies, GameCodeSeesTheTruePoseInThePhysicsStepOfAnInterpolatedBody) {
    runtime->registry().add<TruePoseProbe>("TruePoseProbe");
    load(R"({"objects": [{"name": "Slider", "components": [
      {"type": "RigidBody", "bodyType": "kinematic", "velocity": [3, 0], "interpolate": true},
      {"type": "BoxCollider"}, {"type": "TruePoseProbe"}]}]})");
    for (int i = 0; i < 120; ++i) runtime->frame(1.0 / 60);
    EXPECT_LT(comp<TruePoseProbe>("/Slider").worst, 1e-5f);
}

// Between steps the shown pose is put back to the true one; a turning body carrying another, and game code
// moving the pair between frames, must not leave either showing a stale pose in the step.
TEST_F(PhysicsBodies, TrueParentAndChildPosesComeBackInThePhysicsStepAfterInterpolatedFramesAndAMove) {
    runtime->registry().add<TruePoseProbe>("TruePoseProbe");
    for (bool childInterpolated : {false, true}) {
        SCOPED_TRACE(childInterpolated ? "child interpolated" : "child not interpolated");
        load(std::string(R"({"objects": [{"name": "Car", "position": [0, 2], "components": [
          {"type": "RigidBody", "bodyType": "kinematic", "velocity": [3, 1], "angularVelocity": 40, "interpolate": true},
          {"type": "BoxCollider"}, {"type": "TruePoseProbe"}],
          "children": [{"name": "Wheel", "position": [1.5, -0.5], "components": [
            {"type": "RigidBody", "bodyType": "kinematic", "velocity": [-2, 0.5], "angularVelocity": -90,
             "interpolate": )") + (childInterpolated ? "true" : "false") + R"(},
            {"type": "CircleCollider", "radius": 0.3}, {"type": "TruePoseProbe"}]}]}]})");
        for (int i = 0; i < 40; ++i) runtime->frame(1.0 / 60);
        obj("/Car").setPosition({-5, 7, 0});  // game code moves the pair between frames
        // The move reaches the bodies in the next step; from the step after it on, shown and true agree.
        for (const long moved = world().stepCount(); world().stepCount() == moved;) runtime->frame(1.0 / 60);
        comp<TruePoseProbe>("/Car/Wheel").worst = 0;
        for (int i = 0; i < 50; ++i) runtime->frame(1.0 / 60);
        EXPECT_LT(comp<TruePoseProbe>("/Car").worst, 1e-5f);
        EXPECT_LT(comp<TruePoseProbe>("/Car/Wheel").worst, 1e-4f);
        EXPECT_LT(obj("/Car").position().x, -2.0f) << "the move took: the car went on from where it was put";
    }
}

TEST_F(PhysicsBodies, SlowMotionShortensTheStepSoTheWorldMovesSlowerPerRealSecond) {
    load(R"({"objects": [{"name": "Box", "position": [0, 100], "components": [
      {"type": "RigidBody"}, {"type": "BoxCollider"}]}]})");
    runtime->time().timeScale = 0.5f;
    runtime->time().fixedDeltaTime = 0.01f;
    for (int i = 0; i < 60; ++i) runtime->frame(1.0 / 60);  // one real second: half a second of game time
    EXPECT_NEAR(world().stepCount(), 50, 1);
    EXPECT_NEAR(100 - obj("/Box").position().y, 0.5f * 9.81f * 0.25f, 0.08f);
    runtime->time().timeScale = 1;
    runtime->time().fixedDeltaTime = 0.02f;
}

TEST_F(PhysicsBodies, ForcesTorquesAndDragActOverTheNextSteps) {
    load(R"({"objects": [
      {"name": "Push", "position": [0, 0], "components": [
        {"type": "RigidBody", "mass": 2, "gravityScale": 0}, {"type": "CircleCollider", "radius": 0.5}]},
      {"name": "Turned", "position": [0, 5], "rotation": 90, "components": [
        {"type": "RigidBody", "mass": 2, "gravityScale": 0}, {"type": "BoxCollider"}]},
      {"name": "Spin", "position": [5, 0], "components": [
        {"type": "RigidBody", "gravityScale": 0, "constraints": "freezeRotation"}, {"type": "BoxCollider"}]},
      {"name": "Lever", "position": [10, 0], "components": [
        {"type": "RigidBody", "gravityScale": 0}, {"type": "BoxCollider"}]},
      {"name": "Coast", "position": [20, 0], "components": [
        {"type": "RigidBody", "gravityScale": 0, "velocity": [10, 0]}, {"type": "CircleCollider"}]}]})");
    auto& push = comp<cr::RigidBody>("/Push");
    auto& turned = comp<cr::RigidBody>("/Turned");
    auto& spin = comp<cr::RigidBody>("/Spin");
    auto& lever = comp<cr::RigidBody>("/Lever");
    for (int i = 0; i < 50; ++i) {  // one second of steady pushing, from the physics step's side
        push.addForce({10, 0});
        turned.addRelativeForce({10, 0});  // along its own x, which points up
        spin.addTorque(5);
        lever.addForceAtPosition({0, 2}, {10.5f, 0});
        steps(1);
    }
    EXPECT_NEAR(push.velocity().x, 5.0f, 0.01f);  // F·t / m
    const float pushed = push.velocity().x, turnedUp = turned.velocity().y;
    steps(5);  // a force acts in the step after it was added and no longer
    EXPECT_EQ(push.velocity().x, pushed);
    EXPECT_EQ(turned.velocity().y, turnedUp);
    EXPECT_NEAR(turned.velocity().y, 5.0f, 0.01f);
    EXPECT_NEAR(turned.velocity().x, 0.0f, 0.01f);
    EXPECT_EQ(spin.angularVelocity(), 0.0f);  // rotation frozen
    spin.setConstraints(cr::BodyConstraints::None);
    spin.addTorque(5);
    steps(1);
    EXPECT_GT(spin.angularVelocity(), 0.0f);
    EXPECT_GT(lever.velocity().y, 1.0f);          // pushed up...
    EXPECT_GT(lever.angularVelocity(), 100.0f);   // ...and turned counter-clockwise, off its centre
    EXPECT_NEAR(lever.worldCenterOfMass().y, obj("/Lever").position().y, 1e-4f);

    comp<cr::RigidBody>("/Coast").linearDrag = 9;  // written directly, as the finish line brakes the car
    seconds(1);
    EXPECT_LT(comp<cr::RigidBody>("/Coast").velocity().x, 0.05f);
}

}  // namespace
}  // namespace crtest
