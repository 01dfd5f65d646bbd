// The walking alien on the tests' proving ground with real physics: asleep until the car is near, walking
// towards it, killed by a strike, a broken limb, the gun or the cutter, falling apart onto the dead and
// debris layers, and frozen again once the car is well past. Also the car's side: the gun zone and the
// blade's sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/alien_0.h"
#include "platform/audio/audio_source.h"
#include "platform/render/animator.h"
#include "support/level_fixture.h"
#include "platform/ui/graphics.h"
#include "vehicle/cutter_sound.h"
#include "vehicle/weapon.h"

namespace crtest {
namespace {

using game::Alien_0;
using game::Save;

// The proving ground is flat at 0 up to x = 30; the walker's origin stands 0.62 m above the ground.
constexpr float kClearance = 0.62f;

class WalkerTest : public LevelFixture {
protected:
    // The proving ground with walkers at the given x, each standing its clearance above the ground there; `extra` is
    // added to each template use (a "set", say).
    void loadWithWalkers(const std::vector<float>& xs, const Save& record = Save{}, const std::string& extra = "") {
        loadLevelAs("level_walker", "proving_ground", record, [&](std::string text) {
            const auto level = nlohmann::json::parse(text);
            std::string uses;
            for (size_t i = 0; i < xs.size(); ++i)
                uses += R"({"template": "actors/walker", "name": "Walker_)" + std::to_string(i) +
                        R"(", "position": [)" + std::to_string(xs[i]) + ", " +
                        std::to_string(groundAt(level, xs[i]) + kClearance) + "]" + extra + "},\n    ";
            const std::string anchor = R"({"template": "level_screen"})";
            text.replace(text.find(anchor), 0, uses);
            return text;
        });
        frames(1);  // the car is placed by its set-up in the first frame
    }
    cr::GameObject& walker(int i = 0) { return objectAt(scene(), "/Walker_" + std::to_string(i)); }
    Alien_0& alien(int i = 0) { return *walker(i).getComponent<Alien_0>(); }
    cr::RigidBody& alienBody(int i = 0) { return *walker(i).getComponent<cr::RigidBody>(); }
    // Layers of the body and of every part, all expected equal.
    bool allOnLayer(int i, int layer) {
        if (walker(i).layer() != layer) return false;
        for (const auto& part : alien(i).PartBody)
            if (part && part->layer() != layer) return false;
        return true;
    }
    int joints(int i = 0) {
        int n = 0;
        for (const auto& j : alien(i).HJ) n += static_cast<bool>(j);
        return n;
    }
    bool anyMotorOn(int i = 0) {
        for (const auto& j : alien(i).HJ)
            if (j && j->useMotor) return true;
        return false;
    }
};

Save withGear(float bullets, float armour) {
    Save s;
    s.car_0_4 = bullets;
    s.car_0_7 = armour;
    return s;
}

// Drives the car forward from where it stands until `done` holds or `limit` frames pass.
#define DRIVE_UNTIL(cond, limit) (pm().moveOxRight(), framesUntil([&] { return (cond); }, (limit)))

TEST_F(WalkerTest, HangsFrozenUntilTheCarIsStrictlyWithinDistanceThenWalksTowardsIt) {
    loadWithWalkers({28});
    // The car held still exactly at the edge: car.x == x - Distance.
    placeCar(7, 0.95f);
    frames(1);
    for (auto* b : car().getComponentsInChildren<cr::RigidBody>()) b->setSimulated(false);
    car().setPosition({8, car().position().y, car().position().z});
    frames(30);
    const float x = walker().position().x;
    ASSERT_EQ(x, 28);
    ASSERT_EQ(car().position().x, x - alien().Distance);
    EXPECT_FALSE(alien().awake());
    EXPECT_FALSE(alienBody().isSimulated());
    EXPECT_FALSE(alien().Move->getComponent<cr::RigidBody>()->isSimulated());
    EXPECT_FALSE(walker().getComponent<cr::Animator>()->enabled());

    // A hair closer wakes it.
    car().setPosition({std::nextafter(8.0f, 9.0f), car().position().y, car().position().z});
    frames(1);
    EXPECT_TRUE(alien().awake());
    EXPECT_TRUE(alienBody().isSimulated());
    for (auto* b : car().getComponentsInChildren<cr::RigidBody>()) b->setSimulated(true);

    frames(90);
    EXPECT_LT(walker().position().x, x - 1.5f) << "walks towards the car";
    EXPECT_GT(walker().position().x, x - 3.5f) << "and slowly";
    EXPECT_NEAR(walker().position().y, kClearance, 0.05f) << "stands on its walking body";
    EXPECT_NEAR(walker().rotation(), 0, 0.01f) << "upright";
    EXPECT_TRUE(alien().alive());
    EXPECT_EQ(joints(), 5);
    EXPECT_TRUE(allOnLayer(0, 10));
    EXPECT_TRUE(walker().getComponent<cr::Animator>()->enabled());
    EXPECT_EQ(walker().getComponent<cr::Animator>()->currentState(), "Walk");
    EXPECT_EQ(alien().walkMotor().motorSpeed, 600);
    EXPECT_EQ(alien().walkMotor().maxMotorTorque, 600);
}

TEST_F(WalkerTest, ACarStrikeKillsItAndItFallsApartOntoTheDeadThenTheDebrisLayer) {
    loadWithWalkers({28});
    placeCar(20, 0.95f);
    frames(30);
    ASSERT_TRUE(alien().awake());
    body().setVelocity({7, 0});
    for (auto* w : {car().findChild("Wheel_back"), car().findChild("Wheel_front")})
        w->getComponent<cr::RigidBody>()->setVelocity({7, 0});
    ASSERT_LT(DRIVE_UNTIL(!alien().alive(), 120), 120) << "the car never struck it";
    EXPECT_TRUE(allOnLayer(0, 16));
    EXPECT_TRUE(alien().killSound()->isPlaying());
    EXPECT_FALSE(alien().Move) << "the walking body is gone";
    EXPECT_FALSE(anyMotorOn());
    EXPECT_EQ(alienBody().constraints, cr::BodyConstraints::None);
    EXPECT_FALSE(walker().getComponent<cr::Animator>()->enabled());

    ASSERT_LT(framesUntil([&] { return walker().layer() == 13; }, 120), 120) << "never touched the ground";
    EXPECT_TRUE(allOnLayer(0, 13));
    EXPECT_LT(joints(), 5) << "the strike breaks limbs";
    const float alienX = walker().position().x;
    EXPECT_LT(DRIVE_UNTIL(car().position().x > alienX + 2, 300), 300) << "the car drives through the dead parts";
    EXPECT_FALSE(pm().car_broken);
}

TEST_F(WalkerTest, AGunContactSpendsOneBulletAndKillsOnTheNextStep) {
    loadWithWalkers({28}, withGear(5, 5));
    ASSERT_TRUE(objectAt(scene(), "/Car/Weapon").activeSelf());
    placeCar(14, 0.95f);
    bool shotAtHit = false;
    ASSERT_LT(framesUntil(
                  [&] {
                      shotAtHit = alien().shotSound()->isPlaying();
                      return pm().WeaponBullet < 5;
                  },
                  400),
              400);
    EXPECT_EQ(pm().WeaponBullet, 4);
    EXPECT_TRUE(alien().shotSound()->isPlaying() || shotAtHit);
    EXPECT_FALSE(alien().HJ[0]);
    framesUntil([&] { return !alien().alive(); }, 1);
    EXPECT_FALSE(alien().alive());
    EXPECT_TRUE(allOnLayer(0, 16));
    EXPECT_FALSE(alien().Move);
    frames(120);
    EXPECT_EQ(pm().WeaponBullet, 4) << "one bullet per alien";
}

// Without bullets the gun zone does nothing: the alien walks on through it, whole, until it strikes the car.
TEST_F(WalkerTest, WithoutBulletsTheGunZoneLeavesTheAlienWholeAndSpendsAndPlaysNothing) {
    loadWithWalkers({28}, withGear(5, 5));
    pm().WeaponBullet = 0;
    placeCar(14, 0.95f);
    int framesInZone = 0;
    framesUntil(
        [&] {
            const float ahead = walker().position().x - car().position().x;
            if (alien().alive() && ahead > 1.5f && ahead < 6.5f) {
                ++framesInZone;
                EXPECT_TRUE(alien().HJ[0]) << "the gun zone took a joint without a bullet";
            }
            return !alien().alive();
        },
        600);
    EXPECT_GT(framesInZone, 5) << "the alien never walked inside the gun's reach";
    EXPECT_EQ(pm().WeaponBullet, 0);
    EXPECT_FALSE(alien().shotSound()->isPlaying());
}

// The gun zone's own report and the alien's both reach the one shot: one bullet, one cleared joint.
TEST_F(WalkerTest, TheGunZoneShootsWithABulletAndSpendsExactlyOne) {
    loadWithWalkers({28}, withGear(5, 5));
    placeCar(14, 0.95f);
    auto& zone = *objectAt(scene(), "/Car/Weapon").getComponent<game::Weapon>();
    pm().WeaponBullet = 0;  // let it walk into the zone unshot
    ASSERT_LT(framesUntil([&] { return walker().position().x - car().position().x < 6; }, 400), 400);
    ASSERT_TRUE(alien().alive());
    pm().WeaponBullet = 5;
    zone.onTriggerBegin(walker());  // as the gun zone reports the alien entering it
    EXPECT_EQ(pm().WeaponBullet, 4);
    EXPECT_TRUE(alien().shotSound()->isPlaying());
    EXPECT_FALSE(alien().HJ[0]);
    zone.onTriggerBegin(walker());
    frames(60);
    EXPECT_EQ(pm().WeaponBullet, 4) << "one bullet per alien, whichever side reports the hit";
    EXPECT_FALSE(alien().alive());
}

TEST_F(WalkerTest, ADeadAlienInTheGunZoneCostsNoBullet) {
    loadWithWalkers({28}, withGear(5, 5));
    placeCar(12, 0.95f);
    frames(1);
    ASSERT_TRUE(alien().awake());
    alien().HJ[2]->remove();  // dies of a lost limb, out of the gun's reach
    frames(1);
    ASSERT_FALSE(alien().alive());
    // Held in the air and put back on the living layer by hand, so the gun zone can meet it.
    std::vector<cr::RigidBody*> bodies = {&alienBody()};
    for (const auto& part : alien().PartBody)
        if (part) bodies.push_back(part->getComponent<cr::RigidBody>());
    for (auto* b : bodies) {
        b->setGravityScale(0);
        b->setVelocity({0, 0});
        b->object().setLayer(10);
    }
    placeCar(walker().position().x - 4, 0.95f);
    frames(5);
    EXPECT_TRUE(alien().HJ[0]) << "the gun zone leaves a dead alien alone";
    EXPECT_EQ(pm().WeaponBullet, 5);
    EXPECT_FALSE(alien().shotSound()->isPlaying());
}

TEST_F(WalkerTest, TheCutterGoesLimpAtOnceAndOntoTheDebrisLayerAfterAThirdOfASecond) {
    loadWithWalkers({28}, withGear(0, 10));
    ASSERT_TRUE(objectAt(scene(), "/Car/Armor_0/Cutter").activeInHierarchy());
    placeCar(20, 0.95f);
    ASSERT_LT(DRIVE_UNTIL(alien().wasCut(), 240), 240) << "the blade never reached it";
    EXPECT_TRUE(alien().alive()) << "the cut alone does not kill it";
    EXPECT_TRUE(allOnLayer(0, 16));
    EXPECT_FALSE(alien().Move);
    EXPECT_FALSE(anyMotorOn());
    EXPECT_EQ(alienBody().constraints, cr::BodyConstraints::None);
    EXPECT_FALSE(walker().getComponent<cr::Animator>()->enabled());
    EXPECT_FALSE(alien().killSound()->isPlaying()) << "the cut itself is silent";
    pm().stopOxRight();

    // Held in the air, only the sequence moves it on.
    std::vector<cr::RigidBody*> bodies = {&alienBody()};
    for (const auto& part : alien().PartBody)
        if (part) bodies.push_back(part->getComponent<cr::RigidBody>());
    for (auto* b : bodies) {
        b->setGravityScale(0);
        b->setVelocity({0, 0});
    }
    frames(15);  // 0.25 s
    EXPECT_TRUE(allOnLayer(0, 16));
    frames(6);  // 0.35 s
    EXPECT_TRUE(allOnLayer(0, 13));
    EXPECT_TRUE(alien().alive());

    // Let go: it still dies (a limb snaps or it lands), and lands with its sound.
    for (auto* b : bodies) b->setGravityScale(1);
    ASSERT_LT(framesUntil([&] { return !alien().alive(); }, 120), 120);
    EXPECT_TRUE(allOnLayer(0, 16) || allOnLayer(0, 13));
    EXPECT_LT(framesUntil([&] { return alien().killSound()->isPlaying() && allOnLayer(0, 13); }, 120), 120)
        << "it lands with its kill sound on the debris layer";
}

TEST_F(WalkerTest, ABrokenLimbKillsItWithoutASound) {
    loadWithWalkers({28});
    placeCar(14, 0.95f);
    frames(20);
    ASSERT_TRUE(alien().awake());
    alien().HJ[3]->setBreakForce(0.5f);  // the leg's weight alone is more
    ASSERT_LT(framesUntil([&] { return !alien().HJ[3]; }, 5), 5) << "the joint did not break";
    EXPECT_FALSE(alien().alive());
    EXPECT_TRUE(allOnLayer(0, 16));
    EXPECT_FALSE(alien().Move);
    EXPECT_FALSE(anyMotorOn());
    EXPECT_FALSE(alien().killSound()->isPlaying());
}

TEST_F(WalkerTest, OnceTheCarIsNineUnitsPastItFreezesButItsWalkingBodyDoesNot) {
    loadWithWalkers({28});
    placeCar(14, 0.95f);
    frames(30);
    ASSERT_TRUE(alien().awake());
    const float x = walker().position().x;
    placeCar(x + 8.5f, 1.2f);
    frames(2);
    EXPECT_FALSE(alien().leftBehind());
    placeCar(walker().position().x + 9.5f, 1.2f);
    frames(1);
    EXPECT_TRUE(alien().leftBehind());
    EXPECT_FALSE(alienBody().isSimulated());
    for (const auto& part : alien().PartBody)
        if (part) {
            EXPECT_FALSE(part->getComponent<cr::RigidBody>()->isSimulated());
        }
    ASSERT_TRUE(alien().Move);
    EXPECT_TRUE(alien().Move->getComponent<cr::RigidBody>()->isSimulated());
    EXPECT_FALSE(walker().getComponent<cr::Animator>()->enabled());
    const float frozenAt = walker().position().x;
    frames(30);
    EXPECT_EQ(walker().position().x, frozenAt);
    EXPECT_TRUE(alien().alive());
}

TEST_F(WalkerTest, SixAliensAndFiveBulletsTheSixthSpendsNothingAndTheGunStays) {
    loadWithWalkers({22, 24, 26, 28, 30, 31.5f}, withGear(5, 5));
    placeCar(12, 0.95f);
    std::vector<bool> shot(6, false);
    std::vector<int> diedAt(6, -1);
    int frame = 0;
    framesUntil(
        [&] {
            bool allDead = true;
            for (int i = 0; i < 6; ++i) {
                if (alien(i).shotSound()->isPlaying()) shot[i] = true;
                if (!alien(i).alive() && diedAt[i] < 0) diedAt[i] = frame;
                allDead = allDead && !alien(i).alive();
            }
            ++frame;
            return allDead;
        },
        900);
    EXPECT_EQ(pm().WeaponBullet, 0);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(alien(i).alive()) << "alien " << i << " still alive";
    const int last = static_cast<int>(std::max_element(diedAt.begin(), diedAt.end()) - diedAt.begin());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(shot[i], i != last) << "alien " << i << ": only the last one dies unshot";
    EXPECT_TRUE(objectAt(scene(), "/Car/Weapon").activeSelf()) << "the gun stays visible";
    frames(1);
    EXPECT_EQ(objectAt(scene(), "/Screen/Bullets").getComponentInChildren<cr::Text>()->text, "Пули: 0");
}

TEST_F(WalkerTest, TheBladeSoundLoopsWhileATargetTouchesAndTheFirstToLeaveEndsTheLoop) {
    // Two overlapping crate-sized zones, loose parts both, at blade height on the flat start of the level.
    loadLevelAs("level_blade", "proving_ground", withGear(0, 10), [](std::string text) {
        const std::string zones =
            R"({"name": "BoxA", "layer": 11, "position": [14, 0.8], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 0.6]}, {"type": "LoosePart"}]},
    {"name": "BoxB", "layer": 11, "position": [17, 0.8], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [5, 0.6]}, {"type": "LoosePart"}]},
    )";
        const std::string anchor = R"({"template": "level_screen"})";
        text.replace(text.find(anchor), 0, zones);
        return text;
    });
    frames(1);
    auto& sound = *objectAt(scene(), "/Car/Armor_0/Cutter").getComponent<game::CutterSound>();
    frames(1);
    ASSERT_TRUE(sound.bladeSound());
    EXPECT_EQ(sound.bladeSound()->clip.name, "blade.wav");
    EXPECT_FALSE(sound.bladeSound()->isPlaying());
    EXPECT_FLOAT_EQ(sound.bladeSound()->volume, 0.4f);
    const float bladeAhead = objectAt(scene(), "/Car/Armor_0/Cutter").position().x - car().position().x;
    auto blade = [&] { return car().position().x + bladeAhead; };
    ASSERT_LT(DRIVE_UNTIL(sound.bladeSound()->isPlaying(), 600), 600);
    EXPECT_TRUE(sound.bladeSound()->loop);
    EXPECT_LT(blade(), 12.9f) << "starts as the blade enters the first zone";
    const auto started = sound.bladeSound()->serial();  // counts the plays
    DRIVE_UNTIL(blade() > 14.8f, 600);  // inside both
    EXPECT_TRUE(sound.bladeSound()->loop);
    EXPECT_TRUE(sound.bladeSound()->isPlaying());
    EXPECT_EQ(sound.bladeSound()->serial(), started) << "the second target does not restart it";
    DRIVE_UNTIL(blade() > 16.3f, 600);  // out of the first, still in the second
    EXPECT_FALSE(sound.bladeSound()->loop) << "the first to leave ends the loop";
    pm().stopOxRight();
    EXPECT_LT(framesUntil([&] { return !sound.bladeSound()->isPlaying(); }, 600), 600) << "the last pass ends";
}

}  // namespace
}  // namespace crtest
