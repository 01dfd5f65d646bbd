// The car on the tests' own proving ground: set-up from the upgrades, controls, fuel and turbo, armour, the finish,
// dashboard, camera, parallax and slow motion — real scene files, real physics, fixed steps.
#include <gtest/gtest.h>

#include "support/level_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_material.h"
#include "platform/render/animator.h"
#include "platform/ui/graphics.h"
#include "platform/ui/text_table.h"
#include "vehicle/camera.h"
#include "vehicle/dashboard.h"
#include "vehicle/parallax_effect.h"
#include "vehicle/slow_mo.h"

namespace crtest {
namespace {

using game::Save;

class DriveTest : public LevelFixture {
protected:
    // The tests' own proving ground under a level's name (the name picks the car and the pay).
    void loadGround(const std::string& scene, const Save& record = Save{}) {
        loadLevelAs(scene, "proving_ground", record);
    }
};

Save withLevel(int level) {
    Save s;
    s.level = level;
    return s;
}

TEST_F(DriveTest, DefaultGridOnLevelOneGivesTheStartingCar) {
    loadGround("level_1_1");
    auto& p = pm();
    EXPECT_EQ(p.MaxSpeed, 1000);
    EXPECT_EQ(p.PhMat2D->friction(), 0.3f);
    EXPECT_EQ(p.suspension().dampingRatio, 0.5f);
    EXPECT_EQ(p.suspension().frequency, 7);
    EXPECT_EQ(p.suspension().angle, 90);
    EXPECT_EQ(p.Speed, 3);
    EXPECT_EQ(p.WeaponBullet, 0);
    EXPECT_EQ(p.Fuel, 10);
    EXPECT_EQ(p.TurboFuel, 0);
    EXPECT_EQ(p.Armor, 5);
    for (const char* part : {"/Car/Weapon", "/Car/Turbo", "/Car/Armor_0", "/Car/Armor_1", "/Car/Armor_2"})
        EXPECT_FALSE(object(part)->activeSelf()) << part;
    ASSERT_TRUE(p.firstWheelMotor() && p.secondWheelMotor());
    EXPECT_NE(p.firstWheelMotor().get(), p.secondWheelMotor().get());
    EXPECT_EQ(p.firstWheelMotor()->getSuspension(), (cr::JointSuspension{0.5f, 7, 90}));
    EXPECT_EQ(p.secondWheelMotor()->getSuspension(), (cr::JointSuspension{0.5f, 7, 90}));
}

// The car's row is that of the level being driven, whatever the record's level number (a replay drives its
// own world's car); a scene outside the level table falls back to the record's level number.
TEST_F(DriveTest, TheDrivenLevelPicksTheRowAndPartsShowByTheirThresholds) {
    struct Case {
        const char* name;
        const char* scene;  // the proving ground under this name
        int level;
        int row;
        float armor, bullets, turbo;  // written into the row the level uses
        bool armor0, armor1, armor2, gun, turboUnit;
    };
    const Case cases[] = {
        {"armour 14.9", "level_1_1", 1, 0, 14.9f, 0, 0, true, false, false, false, false},
        {"armour 15", "level_1_2", 2, 0, 15, 0, 0, true, true, false, false, false},
        {"armour 20, bullets 5", "level_1_3", 3, 0, 20, 5, 0, true, true, true, true, false},
        {"bullets 4.9, turbo 10", "level_1_1", 1, 0, 5, 4.9f, 10, false, false, false, false, true},
        {"pickup row", "level_2_2", 5, 1, 10, 25, 100, true, false, false, true, true},
        {"replay of world 1 at level 5", "level_1_2", 5, 0, 10, 0, 0, true, false, false, false, false},
        {"replay of world 2 at level 10", "level_2_1", 10, 1, 15, 0, 0, true, true, false, false, false},
        {"rover row", "level_3_2", 8, 2, 20, 10, 30, true, true, true, true, true},
        {"outside the table: by level number", "proving", 8, 2, 15, 0, 0, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Save s = withLevel(c.level);
        for (int other = 0; other < game::kCarCount; ++other)
            s.carSlot(other, game::MaxSpeed) = 1500;  // the other cars' rows are never read
        s.carSlot(c.row, game::Armor) = c.armor;
        s.carSlot(c.row, game::WeaponBullet) = c.bullets;
        s.carSlot(c.row, game::TurboFuel) = c.turbo;
        s.carSlot(c.row, game::MaxSpeed) = 2500;
        loadLevelAs(c.scene, "proving_ground", s);
        EXPECT_EQ(pm().MaxSpeed, 2500);
        EXPECT_EQ(object("/Car/Armor_0")->activeSelf(), c.armor0);
        EXPECT_EQ(object("/Car/Armor_1")->activeSelf(), c.armor1);
        EXPECT_EQ(object("/Car/Armor_2")->activeSelf(), c.armor2);
        EXPECT_EQ(object("/Car/Weapon")->activeSelf(), c.gun);
        EXPECT_EQ(object("/Car/Turbo")->activeSelf(), c.turboUnit);
        EXPECT_FALSE(object("/Car/Turbo/Flame")->activeSelf()) << "the flame shows only while the turbo fires";
    }
}

TEST_F(DriveTest, ASceneOutsideTheTableAtALevelNumberWithoutACarKeepsTheSceneValues) {
    Save s = withLevel(10);
    for (int c = 0; c < game::kCarCount; ++c) s.carSlot(c, game::Fuel) = 100;
    loadLevelAs("proving", "proving_ground", s);
    EXPECT_EQ(pm().Fuel, 10) << "the template's own value";
    EXPECT_EQ(pm().Armor, 5);
    EXPECT_EQ(pm().PhMat2D->friction(), 0.3f) << "the material keeps its own friction";
    EXPECT_EQ(pm().firstWheelMotor()->getSuspension(), (cr::JointSuspension{0, 7, 90}));
}

TEST_F(DriveTest, AStopHandlerClearsOnlyItsOwnDirection) {
    loadGround("level_1_1");
    auto& p = pm();
    p.moveOxRight();
    p.moveOxLeft();
    p.stopOxRight();
    EXPECT_EQ(p.move, -1);
    p.stopOxLeft();
    EXPECT_EQ(p.move, 0);
    p.rotationUp();
    p.rotationDown();
    p.StopRotationUp();
    EXPECT_EQ(p.tiltInput(), -1);
    p.StopRotationDown();
    EXPECT_EQ(p.tiltInput(), 0);
}

TEST_F(DriveTest, TheLastDropOfFuelSwitchesBothMotorsOff) {
    loadGround("level_1_1");
    frames(30);  // settle on the ground
    pm().moveOxRight();
    frames(10);
    ASSERT_TRUE(pm().firstWheelMotor()->useMotor && pm().secondWheelMotor()->useMotor);
    pm().Fuel = 0.01f;
    runtime->frame(0.02);  // exactly one physics step: the tank runs dry, the motors keep their settings
    EXPECT_FLOAT_EQ(pm().Fuel, 0.01f - 0.015f);
    EXPECT_EQ(pm().move, 1);
    EXPECT_TRUE(pm().firstWheelMotor()->useMotor);
    runtime->frame(0.02);
    EXPECT_EQ(pm().move, 0);
    EXPECT_FALSE(pm().firstWheelMotor()->useMotor);
    EXPECT_FALSE(pm().secondWheelMotor()->useMotor);
}

TEST_F(DriveTest, TheTurboFiresWhileItHasTurboFuelEvenWithAnEmptyTank) {
    loadGround("level_1_1");
    frames(30);
    auto& p = pm();
    p.Fuel = 0;
    p.TurboFuel = 0.1f;
    object("/Car/Turbo")->setActive(true);
    const float x0 = car().position().x;
    p.TurboUp();
    runtime->frame(0.02);
    EXPECT_FLOAT_EQ(p.TurboFuel, 0.1f - 0.15f);
    EXPECT_TRUE(object("/Car/Turbo/Flame")->activeSelf());
    EXPECT_TRUE(object("/Car/Turbo")->getComponent<cr::AudioSource>()->enabled());
    EXPECT_EQ(p.move, 0);
    runtime->frame(0.02);
    EXPECT_FALSE(object("/Car/Turbo/Flame")->activeSelf());
    EXPECT_FALSE(object("/Car/Turbo")->getComponent<cr::AudioSource>()->enabled());
    frames(30);
    EXPECT_GT(car().position().x, x0) << "the turbo's push moved the car";
}

TEST_F(DriveTest, TurboPlaybackSpeedFollowsTheCarsSpeed) {
    loadGround("level_1_1");
    auto& p = pm();
    p.TurboFuel = 50;
    auto* anim = object("/Car/Turbo/Flame")->getComponent<cr::Animator>();
    anim->setSpeed(7);
    p.CurrentSpeed = 0;
    p.TurboUp();
    scene().findComponent<game::Camera>()->setEnabled(false);
    runtime->frame(0.02);  // the step reads the speed of the last frame: 0 leaves the playback speed alone
    EXPECT_EQ(anim->getSpeed(), 7);
    body().setVelocity({100.0f / 6, 0});
    runtime->frame(0.02);  // the frame measures about 100...
    runtime->frame(0.02);  // ...and the next step plays at full speed (a > 100)
    EXPECT_GT(p.CurrentSpeed, 80.1f);
    EXPECT_EQ(anim->getSpeed(), 1);
}

TEST_F(DriveTest, DrivingForwardTurnsTheWheelsClockwiseAndClimbsTheFirstHills) {
    loadGround("level_1_1");
    frames(30);
    pm().moveOxRight();
    frames(60);
    EXPECT_LT(pm().firstWheelMotor()->jointSpeed(), 0) << "forward is clockwise, negative joint speed";
    EXPECT_GT(pm().firstWheelMotor()->getMotor().maxMotorTorque, 0);
    frames(60 * 12);
    EXPECT_GT(car().position().x, 60) << "twelve more seconds of driving get past the first hills";
    EXPECT_LT(pm().Fuel, 10 - 0.75f * 12);
    EXPECT_GT(pm().motorSound()->pitch, 1.0f);
}

TEST_F(DriveTest, TiltingCarelesslyOverTheJumpTurnsTheCarOver) {
    Save s;
    s.car_0_5 = 100;  // fuel enough to reach the jump
    loadGround("level_1_1", s);
    pm().moveOxRight();
    ASSERT_LT(framesUntil([&] { return car().position().x > 133; }, 60 * 40), 60 * 40) << "the car reaches the lip";
    pm().rotationUp();
    frames(60 * 4);
    const float r = std::fmod(std::fabs(car().rotation()), 360.0f);
    EXPECT_GT(r, 120) << "on its roof";
    EXPECT_LT(r, 240) << "on its roof";
    EXPECT_LT(pm().Armor, 5) << "and the landing cost armour";
}

TEST_F(DriveTest, ThePickupDrivesTooAndTakesItsOwnRow) {
    Save s;
    s.level = 4;
    s.car_1_0 = 1500;  // the pickup's motor
    s.car_1_5 = 30;
    loadLevelAs("level_2_1", "proving_ground", s, [](std::string text) {
        const std::string retro = "\"cars/retro\"";
        text.replace(text.find(retro), retro.size(), "\"cars/pickup\"");
        return text;
    });
    EXPECT_EQ(pm().MaxSpeed, 1500);
    EXPECT_EQ(pm().Fuel, 30);
    EXPECT_EQ(level().baseReward(), 1400);
    frames(30);
    const float x0 = car().position().x;
    pm().moveOxRight();
    frames(60 * 10);
    EXPECT_LT(pm().firstWheelMotor()->jointSpeed(), 0);
    EXPECT_GT(car().position().x - x0, 30) << "ten seconds of driving";
    EXPECT_LT(std::fabs(car().rotation()), 45) << "still on its wheels";
}

TEST_F(DriveTest, AtTheSpeedLimitNoNewMotorSettingIsApplied) {
    loadGround("level_1_1");
    frames(30);
    auto& p = pm();
    p.firstWheelMotor()->setUseMotor(false);
    p.firstWheelMotor()->setMotor({123, 456});
    // The back wheel spins forward faster than the limit of 1000 deg/s.
    car().findChild("Wheel_back")->getComponent<cr::RigidBody>()->setAngularVelocity(-1500);
    p.moveOxRight();
    runtime->frame(0.02);
    EXPECT_FALSE(p.firstWheelMotor()->useMotor) << "the step changed nothing";
    EXPECT_EQ(p.firstWheelMotor()->getMotor(), (cr::JointMotor{123, 456}));
}

// The drive leaves a motor alone when it already holds what the step asks for; one changed by something
// else between steps is set again, in its fields and in the physics (the wheel then follows the motor).
TEST_F(DriveTest, AMotorChangedBetweenStepsIsSetAgainAtTheNextStep) {
    struct Case {
        const char* what;
        float move;
        bool useMotorBefore;
        bool motorToComingValue;  // the motor already holds the speed and torque this step will ask for
    };
    for (const Case& c : {Case{"driving, the motor switched off", 1, false, false},
                          Case{"driving, switched off but already at the coming speed", 1, false, true},
                          Case{"driving, left on at another speed", 1, true, false},
                          Case{"reversing, switched off", -1, false, false},
                          Case{"idle, switched on by something else", 0, true, false}}) {
        SCOPED_TRACE(c.what);
        loadGround("level_1_1");
        frames(30);  // settled on the ground
        auto& p = pm();
        p.Fuel = 100;
        p.move = c.move;
        frames(5);
        cr::WheelJoint* joints[] = {p.firstWheelMotor().get(), p.secondWheelMotor().get()};
        const float before = joints[0]->jointSpeed();
        const cr::JointMotor coming{before - c.move * p.Speed, p.MaxSpeed};
        for (cr::WheelJoint* joint : joints) {
            joint->setUseMotor(c.useMotorBefore);
            joint->setMotor(c.motorToComingValue ? coming : cr::JointMotor{0, 1});
        }
        runtime->frame(0.02);  // exactly one physics step
        for (cr::WheelJoint* joint : joints) {
            EXPECT_EQ(joint->useMotor, c.move != 0);
            if (c.move != 0) {
                EXPECT_EQ(joint->getMotor(), coming);
            }
        }
        if (c.move != 0) {  // a motor of 1 N·m at rest would have held the wheel back; this one drives it
            EXPECT_GT(std::fabs(joints[0]->jointSpeed() - before), 0.5f * p.Speed);
        }
    }
}

TEST_F(DriveTest, AWreckedCarLosesDriveAndTurboEveryFrame) {
    loadGround("level_1_1");
    auto& p = pm();
    p.Armor = 0;
    p.moveOxRight();
    p.TurboUp();
    p.rotationUp();
    frames(1);
    EXPECT_TRUE(p.car_broken);
    EXPECT_EQ(p.move, 0);
    EXPECT_FALSE(p.TurboBool);
    EXPECT_EQ(p.tiltInput(), 1) << "the tilt input stays";
    EXPECT_TRUE(object("/Car/Smoke")->activeSelf());
}


TEST_F(DriveTest, GroundHitsCostOneArmourPerTwoSecondGuard) {
    struct Case {
        double secondsBetween;
        float armourLost;
    };
    for (const Case& c : {Case{1.0, 1}, Case{2.5, 2}}) {
        SCOPED_TRACE(c.secondsBetween);
        loadGround("level_1_1");
        frames(30);
        ASSERT_EQ(pm().Armor, 5) << "landing on the wheels costs nothing";
        placeCar(8, 2.5f, 180);
        ASSERT_LT(framesUntil([&] { return pm().Armor < 5; }, 120), 120) << "the roof hit the ground";
        EXPECT_FALSE(pm().collisionArmed());
        EXPECT_TRUE(object("/Car/Smoke")->activeSelf()) << "armour below 5 brings the smoke";
        frames(static_cast<int>(c.secondsBetween * 60) - 1);
        placeCar(8, 2.5f, 180);
        frames(60);
        EXPECT_EQ(pm().Armor, 5 - c.armourLost);
    }
}

TEST_F(DriveTest, TheFinishIsRegisteredOnce) {
    loadGround("level_1_1");
    frames(10);
    auto* finish = scene().findWithTag("End of level");
    const float x = finish->position().x, y = finish->position().y + 1.0f;  // the flag stands on the ground
    placeCar(x, y);
    frames(5);
    EXPECT_TRUE(level().EndLevel);
    EXPECT_FALSE(pm().triggerArmed());
    EXPECT_EQ(body().linearDrag, 9);
    body().setLinearDrag(1);
    placeCar(x - 10, y);
    frames(5);
    placeCar(x, y);
    frames(5);
    EXPECT_EQ(body().linearDrag, 1) << "a second pass does nothing";
}

TEST_F(DriveTest, TheCameraFollowsTheFurthestPointAndTheHeight) {
    loadGround("level_1_1");
    auto& camera = *object("/Main Camera");
    placeCar(10, 1);
    frames(1);
    EXPECT_NEAR(camera.position().x, 14, 0.05);
    placeCar(8, 2);
    frames(1);
    EXPECT_NEAR(camera.position().x, 14, 0.05) << "never scrolls back";
    EXPECT_NEAR(camera.position().y, car().position().y + 0.9f, 0.05) << "the height follows";
    EXPECT_EQ(camera.position().z, -10);
    placeCar(10.5f, 1);
    frames(1);
    EXPECT_NEAR(camera.position().x, 14.5, 0.05);
}

TEST_F(DriveTest, TheTurboZoomFiresEverySecondFrame) {
    loadGround("level_1_1");
    auto& cam = *scene().findComponent<game::Camera>();
    pm().TurboFuel = 100;
    pm().TurboUp();
    std::vector<bool> latch;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        latch.push_back(cam.cam_turbo);
    }
    EXPECT_EQ(latch, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(DriveTest, ParallaxLayersWrapHalfALayerEarly) {
    loadGround("level_1_1");
    auto* layer = scene().find("Hills")->getComponent<game::ParallaxEffect>();
    auto& camera = *object("/Main Camera");
    ASSERT_GT(layer->layerLength(), 0);
    layer->Effect = 0.5f;
    const float base = layer->baseX();  // where the layer stood when it was made
    const float length = layer->layerLength();
    // temp = cx × 0.5 must pass baseX + length/2.
    camera.setPosition({2 * base + length + 0.2f, 0, -10});
    scene().findComponent<game::Camera>()->setEnabled(false);  // hold the camera where the test puts it
    runtime->frame(0.02);
    EXPECT_FLOAT_EQ(layer->baseX(), base + length);
    EXPECT_NEAR(scene().find("Hills")->position().x, base + (2 * base + length + 0.2f) * 0.5f, 1e-3)
        << "placed before the wrap";
    camera.setPosition({2 * base - length - 0.2f, 0, -10});
    runtime->frame(0.02);
    EXPECT_FLOAT_EQ(layer->baseX(), base) << "the other way";
}

// A layer keeps its world height and takes its world x from the camera wherever its parent stands, also after
// the parent was moved, turned or scaled between two steps and when it comes back to the origin.
TEST_F(DriveTest, ParallaxLayersFollowTheCameraWhereverTheirParentStands) {
    loadGround("level_1_1");
    cr::GameObject& backdrop = *object("/Backdrop");
    cr::GameObject& hills = *object("/Backdrop/Hills");
    auto* layer = hills.getComponent<game::ParallaxEffect>();
    ASSERT_NE(layer, nullptr);
    auto& camera = *object("/Main Camera");
    scene().findComponent<game::Camera>()->setEnabled(false);  // hold the camera where the test puts it
    struct Case {
        const char* name;
        cr::Vec3 position;
        float rotation;
        cr::Vec2 scale;
        float cameraX;
    };
    const Case cases[] = {
        {"at the origin", {0, 0, 0}, 0, {1, 1}, 10},
        {"moved", {7, -2, 1}, 0, {1, 1}, 11},
        {"turned", {0, 0, 0}, 30, {1, 1}, 12},
        {"scaled", {0, 0, 0}, 0, {2, 0.5f}, 13},
        {"back at the origin", {0, 0, 0}, 0, {1, 1}, 14},
        {"mirrored and moved", {3, 1, 0}, 0, {-1, 1}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backdrop.setLocalPose(c.position, c.rotation);
        backdrop.setLocalScale(c.scale);
        camera.setPosition({c.cameraX, 0, -10});
        const cr::Vec3 before = hills.position();
        runtime->frame(0.02);  // one fixed step
        const cr::Vec3 after = hills.position();
        EXPECT_NEAR(after.x, layer->baseX() + c.cameraX * layer->Effect, 1e-4);
        EXPECT_NEAR(after.y, before.y, 1e-4) << "the layer keeps its height";
        EXPECT_NEAR(after.z, before.z, 1e-4);
    }
}

TEST_F(DriveTest, ASlowMotionZoneWorksOnce) {
    loadGround("level_1_1");
    frames(5);
    auto* zone = scene().find("SlowMo");
    ASSERT_NE(zone, nullptr);
    const float zx = zone->position().x, zy = zone->position().y;
    placeCar(zx, zy);
    body().setSimulated(true);
    frames(3);
    EXPECT_EQ(runtime->time().timeScale, 0.5f);
    EXPECT_FLOAT_EQ(runtime->time().fixedDeltaTime, 0.01f);
    placeCar(zx + 30, zy + 10);
    frames(3);
    EXPECT_EQ(runtime->time().timeScale, 1);
    EXPECT_FLOAT_EQ(runtime->time().fixedDeltaTime, 0.02f);
    EXPECT_EQ(scene().find("SlowMo"), nullptr);
    placeCar(zx, zy);
    frames(3);
    EXPECT_EQ(runtime->time().timeScale, 1);
}

TEST_F(DriveTest, DashboardNeedlesFollowTheCar) {
    loadGround("level_1_1");
    body().setSimulated(false);  // held still: speed 0
    auto* speed = object("/Screen/Dashboard/Speed/Needle");
    const float sceneAngle = speed->rotation();
    frames(2);
    EXPECT_EQ(pm().CurrentSpeed, 0);
    EXPECT_EQ(speed->rotation(), sceneAngle) << "speed 0 leaves the needle where it is";
    pm().Fuel = 100;
    pm().TurboFuel = 0;
    frames(2);
    auto& dash = *scene().findComponent<game::Dashboard>();
    EXPECT_NEAR(object("/Screen/Dashboard/Fuel/Needle")->rotation(), -73, 0.01);  // idling burns a little
    EXPECT_FLOAT_EQ(object("/Screen/Dashboard/Fuel/Needle")->rotation(), game::fuelNeedleAngle(dash.fuelShown()));
    EXPECT_NEAR(object("/Screen/Dashboard/TurboFuel/Needle")->rotation(), 73, 1e-4);
    body().setSimulated(true);
    body().setVelocity({40.0f / 6, 0});
    frames(2);
    EXPECT_GT(dash.speedShown(), 20);
    EXPECT_NEAR(speed->rotation(), 109 - 2.5f * dash.speedShown(), 1e-3);
    // The turbo needle's value stands still; a needle turned by something else is put back all the same.
    auto* turbo = object("/Screen/Dashboard/TurboFuel/Needle");
    turbo->setRotation(10);
    frames(1);
    EXPECT_NEAR(turbo->rotation(), 73, 1e-4);
}

// A needle shows its angle on the screen whatever turns, mirrors or scales its gauge or an object above it
// between two frames, also when the angle itself stays the same.
TEST_F(DriveTest, DashboardNeedlesKeepTheirAngleWhenTheirGaugeIsTurned) {
    loadGround("level_1_1");
    body().setSimulated(false);
    pm().TurboFuel = 0;  // the turbo needle's angle stands still at 73
    frames(2);
    auto& dash = *scene().findComponent<game::Dashboard>();
    auto* fuel = object("/Screen/Dashboard/Fuel/Needle");
    auto* turbo = object("/Screen/Dashboard/TurboFuel/Needle");
    struct Case {
        const char* name;
        const char* path;  // the object turned
        float rotation;
        cr::Vec2 scale;
    };
    const Case cases[] = {
        {"turbo gauge turned", "/Screen/Dashboard/TurboFuel", 25, {1, 1}},
        {"fuel gauge turned", "/Screen/Dashboard/Fuel", -40, {1, 1}},
        {"the dashboard mirrored", "/Screen/Dashboard", 0, {-1, 1}},
        {"the dashboard turned and mirrored", "/Screen/Dashboard", 15, {1, -2}},
        {"the screen turned", "/Screen", 90, {1, 1}},
        {"all straight again", "/Screen", 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from straight parts and turns one of them: the one turned before comes back.
        for (const char* p : {"/Screen", "/Screen/Dashboard", "/Screen/Dashboard/Fuel", "/Screen/Dashboard/TurboFuel"}) {
            object(p)->setLocalRotation(0);
            object(p)->setLocalScale({1, 1});
        }
        cr::GameObject* turned = object(c.path);
        ASSERT_NE(turned, nullptr);
        turned->setLocalRotation(c.rotation);
        turned->setLocalScale(c.scale);
        frames(1);
        EXPECT_NEAR(turbo->rotation(), 73, 1e-3);
        EXPECT_NEAR(fuel->rotation(), game::fuelNeedleAngle(dash.fuelShown()), 1e-3);
    }
}

TEST_F(DriveTest, TheBladeTurnsTenDegreesAFrameAndTheLabelCountsBullets) {
    Save s;
    s.car_0_7 = 10;
    s.car_0_4 = 15;
    loadGround("level_1_1", s);
    frames(36);
    EXPECT_EQ(pm().cutterTurns(), 360);
    EXPECT_NEAR(object("/Car/Armor_0/Cutter")->rotation(), 360, 1e-3);
    frames(1);
    EXPECT_EQ(pm().cutterTurns(), 0);
    EXPECT_EQ(object("/Screen/Bullets")->getComponent<cr::Text>()->text, "Пули: 15");
}

// A blade under armour that is not fitted keeps counting its spin; the frame its armour shows, it stands at the
// spin counted, whatever the car's tilt.
TEST_F(DriveTest, ABladeShownLaterStandsAtItsSpinInTheFrameItShows) {
    loadGround("level_1_1");  // armour 5: no blade fitted
    cr::GameObject* armour = object("/Car/Armor_0");
    cr::GameObject* blade = object("/Car/Armor_0/Cutter");
    ASSERT_TRUE(armour && blade);
    ASSERT_FALSE(armour->activeSelf());
    frames(7);
    object("/Car")->setRotation(25);  // the car tilted by something else
    armour->setActive(true);
    frames(1);
    EXPECT_EQ(pm().cutterTurns(), 80);
    EXPECT_NEAR(blade->rotation(), 80, 1e-3);
    frames(1);
    EXPECT_NEAR(blade->rotation(), 90, 1e-3) << "and turns on from there";
}

// The bullets label is written only when something it shows changes, and then in that same frame: the count,
// the texts (another language), or the label's object.
TEST_F(DriveTest, TheBulletsLabelFollowsItsCountItsTextsAndItsObjectInTheFrameTheyChange) {
    Save s;
    s.car_0_4 = 15;
    loadGround("level_1_1", s);
    frames(2);
    auto label = [&] { return object("/Screen/Bullets")->getComponent<cr::Text>()->text; };
    ASSERT_EQ(label(), "Пули: 15");
    object("/Screen/Bullets")->getComponent<cr::Text>()->text = "scribbled";
    frames(1);
    EXPECT_EQ(label(), "scribbled") << "nothing it shows changed: not written again";

    pm().WeaponBullet = 14;
    frames(1);
    EXPECT_EQ(label(), "Пули: 14");

    auto& texts = cr::textTable(*runtime);
    texts.replace("xx_XX", {{"level.bullets", "Ammo {bullets}"}});
    frames(1);
    EXPECT_EQ(label(), "Ammo 14");

    pm().TextBullet = object("/Car")->ref();  // an object without a text: nothing is written, nothing breaks
    pm().WeaponBullet = 3;
    frames(1);
    EXPECT_EQ(label(), "Ammo 14");
    pm().TextBullet = object("/Screen/Bullets")->ref();  // back: found again and written at once
    frames(1);
    EXPECT_EQ(label(), "Ammo 3");
}

}  // namespace
}  // namespace crtest
