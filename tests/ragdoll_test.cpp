// The ragdoll soldier alien and its spawner on the tests' proving ground: real runtime, real physics, 1/60 s frames.
// The car rests at x = 5 on flat ground; the soldier stands at x = 20 unless a test puts it elsewhere.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "actors/alien_1.h"
#include "actors/ins_soldier.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/render/animator.h"
#include "platform/scene_loader.h"
#include "support/level_fixture.h"

namespace {

constexpr float kStandHeight = 0.95f;  // the torso's centre above flat ground

// Fixture for the soldier tests. loadSoldier loads the level and sets a, and the helpers that look
// at the soldier's parts read through a, so a test must set it before using them. loadWith leaves
// a alone, which is why the spawner test finds its soldier itself.
class RagdollTest : public crtest::LevelFixture {
protected:
    // The proving ground (under level_1_1's name) with extra objects in its list.
    void loadWith(const std::string& entries) {
        loadLevelAs("level_1_1", "proving_ground", game::Save{}, [&](std::string text) {
            const std::string anchor = "{\"template\": \"level_screen\"}";
            const auto at = text.find(anchor);
            if (at == std::string::npos) ADD_FAILURE() << "the proving ground has no screen entry to insert before";
            // The entries go in front of the screen entry with a comma after them, so the list
            // stays valid JSON. Callers therefore pass entries without a trailing comma.
            return text.insert(at, entries + ",\n    ");
        });
    }
    void loadSoldier(float x = 20) {
        loadWith(R"({"template": "actors/soldier", "position": [)" + std::to_string(x) + ", 0.95]}");
        frames(2);  // the first physics step has built the bodies and joints
        a = scene().findComponent<game::Alien_1>();
        ASSERT_NE(a, nullptr);
    }
    float x() const { return a->object().position().x; }
    // A missing part is reported as layer -1, so comparing with all() fails with a readable list
    // instead of following a null reference.
    std::vector<int> layers() const {
        std::vector<int> out;
        for (auto& part : a->ragdollSet()) out.push_back(part ? part->layer() : -1);
        return out;
    }
    // Twelve is the number of parts expected in ragdollSet(). Comparing whole vectors checks that
    // count as well as the layers.
    static std::vector<int> all(int layer) { return std::vector<int>(12, layer); }
    // Holds the car still at a place, so distance tests see exact positions.
    void holdCar(float carX) {
        // With interpolation and simulation both off, physics neither moves the body nor blends
        // its position, so the car stays exactly where it is put. The MaxDist tests compare exact
        // floats and depend on this.
        body().setInterpolate(false);
        body().setSimulated(false);
        car().setPosition({carX, 0.95f, car().position().z});
    }
    // The five limb hinges that keep the soldier alive, by limb name.
    cr::HingeJoint* limbJoint(const std::string& limb) const {
        // These are the hinges on the torso, not the joints the limbs carry themselves. The result
        // is null once a hinge has broken. A name that matches none of the four tests gives the
        // right thigh.
        if (limb == "head") return a->headHinge().get();
        if (limb == "elbow_R") return a->rightElbowHinge().get();
        if (limb == "elbow_L") return a->leftElbowHinge().get();
        if (limb == "thigh_L") return a->leftThighHinge().get();
        return a->rightThighHinge().get();
    }
    cr::GameObject* limb(const std::string& name) { return object("/Soldier/" + name); }
    // A shove the limb hinge cannot hold (about 1500 N over one step).
    void breakLimb(const std::string& name) {
        // An impulse of 30 amounts to 1500 N when a physics step lasts 0.02 s. A frame of 1/60 s
        // is shorter than that and may pass without a step, but two frames last 0.033 s and
        // cannot.
        limb(name)->getComponent<cr::RigidBody>()->addImpulse({0, 30});
        frames(2);  // at least one physics step
    }
    // The state shared by the three ways down: a strike, a broken hinge and a cut. The wheel is
    // gone, the torso may turn, the animator is off and no motor holds a limb.
    void expectLimp() {
        EXPECT_EQ(object("/Soldier/Move"), nullptr) << "the walking wheel is destroyed";
        EXPECT_FALSE(a->Move);
        EXPECT_EQ(a->torso()->constraints, cr::BodyConstraints::None);
        EXPECT_FALSE(a->object().getComponent<cr::Animator>()->enabled());
        // A hinge that broke is null and is skipped; the ones that survived must have let go of
        // their motors.
        for (auto* j : {a->headHinge().get(), a->rightElbowHinge().get(), a->leftElbowHinge().get(),
                        a->rightThighHinge().get(), a->leftThighHinge().get()})
            if (j) {
                EXPECT_FALSE(j->useMotor);
            }
        for (const char* name : {"elbow_R", "elbow_L", "thigh_L", "thigh_R"})
            EXPECT_FALSE(limb(name)->getComponent<cr::HingeJoint>()->useMotor) << name << "'s own joint swings free";
    }

    // Not owned. It points into the loaded scene, so it must be set again after a reload and not
    // used once the soldier's group is destroyed.
    game::Alien_1* a = nullptr;
};

TEST_F(RagdollTest, SetUpFindsTheNamedPartsAndHingesThemAtTheTorsoPoints) {
    loadSoldier();
    EXPECT_EQ(a->car().get(), &car());
    EXPECT_EQ(a->torso().get(), a->object().getComponent<cr::RigidBody>());

    struct Child { cr::ObjectRef found; const char* path; };
    for (const auto& c : {Child{a->rightForearm(), "/Soldier/elbow_R/Alien_0_1"},
                          Child{a->leftForearm(), "/Soldier/elbow_L/Alien_0_11"},
                          Child{a->leftShin(), "/Soldier/thigh_L/Alien_0_8"},
                          Child{a->leftBoot(), "/Soldier/thigh_L/Alien_0_8/Alien_0_9"},
                          Child{a->rightShin(), "/Soldier/thigh_R/Alien_0_3"},
                          Child{a->rightBoot(), "/Soldier/thigh_R/Alien_0_3/Alien_0_4"}})
        EXPECT_EQ(c.found.get(), object(c.path)) << c.path;

    const float inf = std::numeric_limits<float>::infinity();
    struct Hinge { cr::HingeJoint* joint; const char* part; cr::Vec2 anchor; float breakForce; cr::JointMotor motor; };
    // A motor with target speed 0 makes a limb hinge resist turning, which keeps the pose. The
    // wheel's motor has a real speed, 600, and an infinite break force, so no load breaks it.
    const cr::JointMotor hold{0, cr::kDefaultHingeMotorTorque};
    const Hinge hinges[] = {
        {a->headHinge().get(), "head", {0.064f, 0.205f}, a->ForceJoint, hold},
        {a->rightElbowHinge().get(), "elbow_R", {0.051f, 0.105f}, a->ForceJoint, hold},
        {a->leftElbowHinge().get(), "elbow_L", {0.071f, 0.102f}, a->ForceJoint, hold},
        {a->rightThighHinge().get(), "thigh_R", {0.013f, -0.123f}, a->ForceJoint, hold},
        {a->leftThighHinge().get(), "thigh_L", {0.041f, -0.135f}, a->ForceJoint, hold},
        {a->walkHinge().get(), "Move", {0, -0.5f}, inf, {600, 600}},
    };
    for (const auto& h : hinges) {
        ASSERT_NE(h.joint, nullptr) << h.part;
        EXPECT_EQ(&h.joint->object(), &a->object()) << h.part << ": the hinge sits on the torso";
        EXPECT_EQ(h.joint->connectedBody.get(), limb(h.part)->getComponent<cr::RigidBody>()) << h.part;
        // The connected anchor is worked out by the joint itself, so only the torso's side of the
        // hinge is compared below.
        EXPECT_TRUE(h.joint->autoConfigureConnectedAnchor) << h.part;
        EXPECT_FLOAT_EQ(h.joint->anchor.x, h.anchor.x) << h.part;
        EXPECT_FLOAT_EQ(h.joint->anchor.y, h.anchor.y) << h.part;
        EXPECT_EQ(h.joint->breakForce, h.breakForce) << h.part;
        EXPECT_TRUE(h.joint->useMotor) << h.part;
        EXPECT_EQ(h.joint->motor, h.motor) << h.part;
        EXPECT_TRUE(h.joint->isBuilt()) << h.part;
    }
    EXPECT_EQ(a->walkMotor(), (cr::JointMotor{600, 600}));
    EXPECT_EQ(a->torso()->constraints, cr::BodyConstraints::FreezeRotation);
    // The tests tell three layers apart: 10 while the soldier walks, 16 just after it is struck,
    // broken or cut, and 13 once the parts have come down.
    EXPECT_EQ(layers(), all(10));

    ASSERT_TRUE(a->killSound() && a->shotSound());
    EXPECT_EQ(a->shotSound()->clip.name, "shot.wav");
    for (auto* s : {a->killSound().get(), a->shotSound().get()}) {
        EXPECT_FALSE(s->loop);
        EXPECT_FALSE(s->playOnStart);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->outputGroup.name, "SFX");
    }
}

TEST_F(RagdollTest, ItStandsUprightAndWalksTowardsTheCar) {
    loadSoldier();
    const float start = x();
    frames(120);
    EXPECT_TRUE(a->alive());
    // Starting near 20, it must be below about 16 but still above 7, two units short of the car at
    // 5.
    EXPECT_LT(x(), start - 4) << "two seconds of walking towards the car at lower x";
    EXPECT_GT(x(), car().position().x + 2) << "it has not reached the car yet";
    EXPECT_NEAR(a->object().position().y, kStandHeight, 0.02f);
    EXPECT_NEAR(a->object().rotation(), 0, 0.01f);
    // The neck hinge is 0.205 above the torso's centre and the head's centre another 0.2 above
    // that, giving 0.405.
    EXPECT_NEAR(limb("head")->position().y - a->object().position().y, 0.405f, 0.02f) << "the head stays on the neck";
    EXPECT_GT(a->rightBoot()->position().y, 0.03f) << "the boots hang clear of the ground";
    EXPECT_GT(a->leftBoot()->position().y, 0.03f);
    EXPECT_TRUE(object("/Soldier/Move"));
    EXPECT_EQ(layers(), all(10));
    EXPECT_EQ(a->object().getComponent<cr::Animator>()->currentState(), "Walk");
}

TEST_F(RagdollTest, AStrikeOnTheCarKillsItAndTheCarDrivesThroughTheParts) {
    loadSoldier();
    ASSERT_LT(framesUntil([&] { return !a->alive(); }, 400), 400) << "it walks into the resting car";
    EXPECT_EQ(layers(), all(16));
    EXPECT_TRUE(a->killSound()->isPlaying());
    expectLimp();

    // Two seconds let the heap settle, since the positions recorded below must hold to within
    // 0.01.
    frames(120);
    EXPECT_EQ(layers(), all(13)) << "the parts landed among the debris";
    EXPECT_GT(a->object().position().y, 0) << "and rest on the ground";

    // Drive back through the heap: the car touches none of it, so no part is shoved.
    float heapX = 0;
    std::vector<cr::Vec3> rest;
    for (auto& part : a->ragdollSet()) {
        heapX = std::max(heapX, part->position().x);
        rest.push_back(part->position());
    }
    // The car starts five units short of the farthest part and must end two units beyond it, so it
    // passes over the whole heap.
    placeCar(heapX - 5, 0.95f);
    pm().moveOxRight();
    ASSERT_LT(framesUntil([&] { return car().position().x > heapX + 2; }, 600), 600);
    for (size_t i = 0; i < rest.size(); ++i) {
        EXPECT_NEAR(a->ragdollSet()[i]->position().x, rest[i].x, 0.01f) << i;
        EXPECT_NEAR(a->ragdollSet()[i]->position().y, rest[i].y, 0.01f) << i;
    }
    EXPECT_EQ(layers(), all(13));

    // Something other than the ground landing on the torso moves the heap back and replays the squeal.
    a->killSound()->stop();
    // A small light box on layer 11, released 0.6 above the torso's centre. The squeal was stopped
    // first, so hearing it afterwards proves a replay.
    auto& drop = scene().createObject("Drop");
    drop.setLayer(11);
    drop.setPosition({a->object().position().x, a->object().position().y + 0.6f, 0});
    drop.addComponent<cr::RigidBody>()->mass = 0.2f;
    drop.addComponent<cr::BoxCollider>()->setSize({0.2f, 0.2f});
    ASSERT_LT(framesUntil([&] { return layers() == all(16); }, 60), 60);
    EXPECT_TRUE(a->killSound()->isPlaying());
}

TEST_F(RagdollTest, ABrokenLimbJointKillsItWithoutASound) {
    for (const std::string name : {"head", "elbow_R", "elbow_L", "thigh_L", "thigh_R"}) {
        SCOPED_TRACE(name);
        // The soldier is loaded afresh for each limb, because one broken hinge already kills it.
        loadSoldier();
        breakLimb(name);
        ASSERT_EQ(limbJoint(name), nullptr) << "the shove broke the hinge";
        EXPECT_FALSE(a->alive());
        EXPECT_EQ(layers(), all(16));
        EXPECT_FALSE(a->killSound()->isPlaying());
        expectLimp();
    }
}

TEST_F(RagdollTest, TheCuttersTouchCutsItDownWithoutClearingCheck) {
    loadSoldier();
    object("/Car/Armor_0")->setActive(true);  // the blade hangs under the front plate
    ASSERT_LT(framesUntil([&] { return a->wasCut(); }, 400), 400);
    EXPECT_TRUE(a->alive()) << "the cut alone does not clear it";
    EXPECT_EQ(layers(), all(16));
    EXPECT_FALSE(a->killSound()->isPlaying());
    expectLimp();

    frames(20);  // a third of a second
    // Only the layers are checked this early; whether it still lives is left until the torso has
    // had time to come down.
    EXPECT_EQ(layers(), all(13));
    frames(120);
    EXPECT_FALSE(a->alive()) << "the torso's fall on the ground still kills it";
    EXPECT_EQ(layers(), all(13));
}

TEST_F(RagdollTest, AGunContactSpendsABulletButDoesNotKill) {
    // The fields are the bullets before the contact, whether the soldier is killed first, the
    // bullets left, and whether the shot is heard. With 3 bullets one contact leaves 2, even
    // though it lasts several frames.
    struct Case { const char* name; float bullets; bool dead; float left; bool shot; };
    for (const auto& c : {Case{"bullets left", 3, false, 2, true}, Case{"no bullets", 0, false, 0, false},
                          Case{"dead already", 3, true, 3, false}}) {
        SCOPED_TRACE(c.name);
        loadSoldier();
        object("/Car/Weapon")->setActive(true);
        pm().WeaponBullet = c.bullets;
        // The limb is broken before the car is moved up, so the gun's zone meets a soldier that is
        // already dead.
        if (c.dead) breakLimb("head");
        // The gun's zone reaches from half a metre to seven ahead of the car.
        placeCar(x() - 4, 0.95f);
        frames(3);
        EXPECT_EQ(pm().WeaponBullet, c.left);
        EXPECT_EQ(a->shotSound()->isPlaying(), c.shot);
        EXPECT_EQ(a->alive(), !c.dead);
        if (!c.dead) {
            const float before = x();
            frames(30);
            EXPECT_LT(x(), before - 0.3f) << "it keeps walking";
            EXPECT_TRUE(object("/Soldier/Move"));
        }
    }
}

TEST_F(RagdollTest, TheGroupGoesOnlyOnceTheCarIsMoreThanMaxDistPast) {
    loadSoldier();
    // The soldier has walked a little during loading. Its torso is switched off and put back so
    // that it stands at exactly 20.
    a->torso()->setSimulated(false);
    a->object().setPosition({20, kStandHeight, 0});
    // The positions below rest on this value: 20 + 15 = 35 is the last place that keeps the
    // soldier, and 35.01 is past it.
    ASSERT_EQ(a->MaxDist, 15);
    holdCar(35);
    frames(3);
    ASSERT_EQ(car().position().x, 35);
    ASSERT_EQ(x(), 20);
    EXPECT_TRUE(object("/Soldier")) << "exactly MaxDist past: it stays";

    holdCar(35.01f);
    frames(1);
    EXPECT_EQ(object("/Soldier"), nullptr);
    EXPECT_TRUE(scene().findComponents<game::Alien_1>().empty());
    // The search covers the whole scene by name, so a part left behind outside the group would be
    // found too. The pointer a is no longer valid here.
    for (const char* name : {"head", "elbow_R", "elbow_L", "thigh_L", "thigh_R", "Move", "Alien_0_1", "Alien_0_4"})
        EXPECT_EQ(scene().find(name), nullptr) << name;
}

TEST_F(RagdollTest, TheSpawnerDropsOneSoldierOnceTheCarIsNearThenLeaves) {
    // The spawner sits at z = 3 on purpose, so that the check for z = 0 below shows the soldier
    // does not take over its depth.
    loadWith(R"({"template": "actors/soldier_spawner", "position": [40, 0.95, 3]})");
    auto soldiers = [&] { return scene().findComponents<game::Alien_1>().size(); };
    ASSERT_TRUE(scene().find("SoldierSpawner"));
    ASSERT_EQ(scene().findComponent<game::insSoldier>()->MaxDist, 25);
    // 40 - 25 = 15, and the comparison is strict, so a car at exactly 15 does not trigger the
    // spawner while 15.01 does.
    holdCar(15);
    frames(3);
    EXPECT_EQ(soldiers(), 0u) << "exactly MaxDist ahead: not yet";

    holdCar(15.01f);
    frames(1);
    ASSERT_EQ(soldiers(), 1u);
    EXPECT_EQ(scene().find("SoldierSpawner"), nullptr);
    a = scene().findComponent<game::Alien_1>();
    const auto group = object("/Soldier");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->position().x, 40);
    EXPECT_FLOAT_EQ(group->position().y, 0.95f);
    EXPECT_EQ(group->position().z, 0);
    EXPECT_EQ(group->rotation(), 0);

    // Its start-up came before its first frame: a frame without it would have found no joints and killed it.
    frames(1);
    EXPECT_TRUE(a->alive());
    EXPECT_EQ(a->car().get(), &car());
    EXPECT_TRUE(a->walkHinge() && a->headHinge() && a->rightBoot());
    frames(60);
    EXPECT_LT(x(), 38.5f) << "the copy walks";

    // The car crosses the trigger point at 15 several times. It never goes beyond 25, well short
    // of the soldier's own removal distance, so the count can only change through another spawn.
    for (float carX : {5.0f, 20.0f, 5.0f, 25.0f}) {
        holdCar(carX);
        frames(2);
    }
    EXPECT_EQ(soldiers(), 1u) << "the spawner is gone, so back and forth spawns nothing more";
}

TEST_F(RagdollTest, ASpawnerAlreadyInRangeFiresOnTheFirstFrame) {
    loadWith(R"({"template": "actors/soldier_spawner", "position": [20, 0.95]})");
    // The resting car at 5 is already past 20 - 25 = -5, so the rule holds from the start.
    frames(1);
    EXPECT_EQ(scene().findComponents<game::Alien_1>().size(), 1u);
    EXPECT_EQ(scene().find("SoldierSpawner"), nullptr);
}

}  // namespace
