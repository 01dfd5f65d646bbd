// Crates, beams and barrels on the tests' proving ground with real physics:
// crates and beams asleep until the car is near and frozen again behind it, burst by the car, the cutter
// or a blast; barrels set off once by the car or another barrel striker, pushing the loose parts (crate
// pieces, aliens) around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/alien_0.h"
#include "actors/alien_1.h"
#include "actors/barrel_explosion.h"
#include "actors/beam.h"
#include "actors/box.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/render/animator.h"
#include "platform/render/sprite_renderer.h"
#include "platform/runner/inspect.h"
#include "platform/runner/script.h"
#include "support/level_fixture.h"
#include "support/target_probes.h"

namespace crtest {
namespace {

using game::BarrelExplosion;
using game::Beam;
using game::Box;
using game::Save;

// The proving ground is flat at 0 up to x = 30. Heights of the origins above it.
constexpr float kCrateClearance = 0.51f;
constexpr float kBeamClearance = 0.16f;
constexpr float kBarrelClearance = 0.51f;

Save withArmour(float armour) {
    Save s;
    s.car_0_7 = armour;
    return s;
}

class PropsTest : public LevelFixture {
protected:
    PropsTest() { moreTypes = registerTargetProbes; }
    // The proving ground with the given objects (JSON, each followed by a comma) added to its list.
    void loadWith(const std::string& objects, const Save& record = Save{}) {
        loadLevelAs("level_props", "proving_ground", record, [&](std::string text) {
            const std::string anchor = R"({"template": "level_screen"})";
            text.replace(text.find(anchor), 0, objects);
            return text;
        });
        frames(1);  // the car is placed by its set-up in the first frame
    }
    static std::string use(const std::string& tmpl, const std::string& name, float x, float y,
                           const std::string& extra = "") {
        return R"({"template": "actors/)" + tmpl + R"(", "name": ")" + name + R"(", "position": [)" +
               std::to_string(x) + ", " + std::to_string(y) + "]" + extra + "},\n";
    }
    static std::string crate(const std::string& name, float x, const std::string& extra = "") {
        return use("crate", name, x, kCrateClearance, extra);
    }
    static std::string beam(const std::string& name, float x) { return use("beam", name, x, kBeamClearance); }
    static std::string barrel(const std::string& name, float x) { return use("barrel", name, x, kBarrelClearance); }
    // A free block that falls from (x, y): strikes whatever lies below it. A block of the tag "Striker" is
    // untagged and carries a barrel striker; any other tag is only a tag.
    static std::string striker(const std::string& name, const std::string& tag, float x, float y) {
        const bool strikes = tag == "Striker";
        return R"({"name": ")" + name + R"(", "tag": ")" + (strikes ? "Untagged" : tag) +
               R"(", "layer": 11, "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
               R"(], "components": [{"type": "RigidBody", "mass": 1}, {"type": "BoxCollider", "size": [0.4, 0.4]})" +
               (strikes ? R"(, {"type": "TestStriker"})" : "") + "]},\n";
    }
    // A weightless probe body with trigger colliders (one per offset): it floats where it is put and meets
    // nothing, so only a blast moves it. A loose one is a loose part (a blast pushes it), else it is nothing.
    static std::string probe(const std::string& name, bool loose, int layer, const std::vector<float>& offsets = {0}) {
        std::string colliders;
        for (float dx : offsets)
            colliders += R"(, {"type": "BoxCollider", "isTrigger": true, "size": [0.4, 0.4], "offset": [)" +
                         std::to_string(dx) + ", 0]}";
        return R"({"name": ")" + name + R"(", "layer": )" + std::to_string(layer) +
               R"(, "position": [0, 30], "components": [{"type": "RigidBody", "mass": 1, "gravityScale": 0})" +
               colliders + (loose ? R"(, {"type": "LoosePart"})" : "") + "]},\n";
    }


    cr::GameObject& at(const std::string& path) { return objectAt(scene(), path); }
    template <class T>
    T& comp(const std::string& path) {
        return *at(path).getComponent<T>();
    }
    cr::RigidBody& bodyAt(const std::string& path) { return comp<cr::RigidBody>(path); }
    // Lets a striker that waited on the ground fall from (x, y).
    void drop(const std::string& path, float x, float y) {
        at(path).setPosition({x, y, 0});
        at(path).setRotation(0);
        bodyAt(path).setVelocity({0, 0});
        bodyAt(path).setAngularVelocity(0);
    }

    // Every body of a crate or beam on or off; every object of it on `layer`.
    static bool allSimulated(cr::GameObject& main, const std::vector<cr::ObjectRef>& pieces, bool on) {
        if (main.getComponent<cr::RigidBody>()->isSimulated() != on) return false;
        for (const auto& p : pieces)
            if (p->getComponent<cr::RigidBody>()->isSimulated() != on) return false;
        return true;
    }
    static bool allOnLayer(cr::GameObject& main, const std::vector<cr::ObjectRef>& pieces, int layer) {
        if (main.layer() != layer) return false;
        for (const auto& p : pieces)
            if (p->layer() != layer) return false;
        return true;
    }
    static void breakableLayer(cr::GameObject& main, const std::vector<cr::ObjectRef>& pieces, int layer) {
        main.setLayer(layer);
        for (const auto& p : pieces) p->setLayer(layer);
    }
    static int welds(const std::vector<cr::Ref<cr::FixedJoint>>& fj) {
        return static_cast<int>(std::count_if(fj.begin(), fj.end(), [](const auto& j) { return bool(j); }));
    }
    // Gives the car (and its wheels) a running start towards +x.
    void launchCar(float speed) {
        body().setVelocity({speed, 0});
        for (auto* w : {car().findChild("Wheel_back"), car().findChild("Wheel_front")})
            w->getComponent<cr::RigidBody>()->setVelocity({speed, 0});
    }
    // The car, at rest where it stands, no longer moves (its x is then a fixed point for distance tests).
    float parkedCarX() {
        frames(120);
        return car().position().x;
    }
};

#define DRIVE_UNTIL(cond, limit) (pm().moveOxRight(), framesUntil([&] { return (cond); }, (limit)))

// ---- crates and beams ----

// What the wake and freeze tests need of either component.
struct PropView {
    std::string tmpl;
    float leftBehind;
};

TEST_F(PropsTest, CratesAndBeamsSleepUntilTheCarIsStrictlyNearThenStandAndFreezeAgainBehindIt) {
    for (const auto& c : {PropView{"crate", 9}, PropView{"beam", 6}}) {
        SCOPED_TRACE(c.tmpl);
        const bool isCrate = c.tmpl == "crate";
        loadWith(isCrate ? crate("P", 28) : beam("P", 28));
        placeCar(7, 0.95f);
        const float carX = parkedCarX();
        frames(1);
        ASSERT_EQ(car().position().x, carX);
        cr::GameObject& main = at("/P");
        game::Breakable& prop = isCrate ? static_cast<game::Breakable&>(comp<Box>("/P")) : comp<Beam>("/P");
        auto pieces = prop.Pieces;
        auto& fj = prop.pieceWelds();
        auto& distance = prop.Distance;
        ASSERT_EQ(pieces.size(), 4u);
        EXPECT_EQ(welds(fj), 4);
        EXPECT_FALSE(prop.awake());
        EXPECT_TRUE(allSimulated(main, pieces, false));
        EXPECT_FLOAT_EQ(main.position().y, isCrate ? kCrateClearance : kBeamClearance) << "hangs where it was put";

        // Exactly at the edge (car.x == x - Distance) it still sleeps; a hair closer wakes it.
        const float x = main.position().x;
        float edge = x - carX;  // the largest Distance that still leaves car.x <= x - Distance
        while (x - edge < carX) edge = std::nextafter(edge, 0.0f);
        while (x - std::nextafter(edge, 100.0f) >= carX) edge = std::nextafter(edge, 100.0f);
        ASSERT_GE(x - edge, carX);
        ASSERT_LT(x - std::nextafter(edge, 100.0f), carX);
        distance = edge;
        frames(1);
        EXPECT_FALSE(prop.awake());
        distance = std::nextafter(edge, 100.0f);
        frames(1);
        EXPECT_TRUE(prop.awake());
        EXPECT_TRUE(allSimulated(main, pieces, true));

        // Standing alone, it settles on the ground and holds together.
        frames(180);
        EXPECT_TRUE(prop.intact());
        EXPECT_EQ(welds(fj), 4);
        EXPECT_NEAR(main.position().y, isCrate ? 0.5f : 0.15f, 0.03f) << "rests on the ground";
        EXPECT_TRUE(allOnLayer(main, pieces, 11));
        EXPECT_TRUE(main.getComponent<cr::SpriteRenderer>()->enabled());

        // Left behind: just short of L past it nothing changes, beyond L everything freezes.
        placeCar(main.position().x + c.leftBehind - 0.3f, 1.5f);
        frames(2);
        EXPECT_FALSE(prop.leftBehind());
        placeCar(main.position().x + c.leftBehind + 0.3f, 1.5f);
        frames(1);
        EXPECT_TRUE(prop.leftBehind());
        EXPECT_TRUE(allSimulated(main, pieces, false));
        EXPECT_TRUE(prop.intact());
    }
}

TEST_F(PropsTest, CratesWokenOnTheHillsSettleWithoutBursting) {
    // Slopes from -18 to +20 degrees; each crate placed unturned, its origin half its height above the
    // ground under it (a corner dips into the hill and is pushed out as it wakes).
    const std::vector<float> xs = {46, 53, 61, 68, 84};
    std::string crates;
    loadLevelAs("level_props", "proving_ground", Save{}, [&](std::string text) {
        const auto level = nlohmann::json::parse(text);
        for (size_t i = 0; i < xs.size(); ++i)
            crates += use("crate", "C" + std::to_string(i), xs[i], groundAt(level, xs[i]) + 0.5f,
                          R"(, "set": {"Box.Distance": 1000})");
        text.replace(text.find(R"({"template": "level_screen"})"), 0, crates);
        return text;
    });
    frames(240);
    for (size_t i = 0; i < xs.size(); ++i) {
        auto& box = comp<Box>("/C" + std::to_string(i));
        EXPECT_TRUE(box.awake());
        EXPECT_TRUE(box.intact()) << "the crate at " << xs[i] << " burst by itself";
        EXPECT_EQ(welds(box.pieceWelds()), 4);
    }
}

TEST_F(PropsTest, TheCarDrivingIntoACrateBurstsItAndThePiecesSettleOnTheDebrisLayerASecondLater) {
    loadWith(crate("C", 28));
    auto& box = comp<Box>("/C");
    const std::string clip = box.killSound()->clip.name;
    // From the start line under its own power.
    ASSERT_LT(DRIVE_UNTIL(!box.intact(), 900), 900) << "the car never burst it; car at " << car().position().x
                                                 << " crate at " << at("/C").position().x;
    EXPECT_GT(body().velocity().x, 2) << "a hit at speed";
    EXPECT_TRUE(box.awake());
    EXPECT_EQ(welds(box.pieceWelds()), 0) << "every weld is gone";
    EXPECT_FALSE(box.cutterTouched());
    EXPECT_FALSE(at("/C").getComponent<cr::SpriteRenderer>()->enabled());
    EXPECT_TRUE(at("/C").getComponent<cr::BoxCollider>()->isTrigger());
    EXPECT_TRUE(box.killSound()->isPlaying());
    EXPECT_EQ(box.killSound()->clip.name, clip) << "the clip drawn at start-up";
    EXPECT_TRUE(allOnLayer(at("/C"), box.Pieces, 11));
    frames(54);  // 0.9 s
    EXPECT_TRUE(allOnLayer(at("/C"), box.Pieces, 11));
    frames(9);  // 1.05 s
    EXPECT_TRUE(allOnLayer(at("/C"), box.Pieces, 13));
    EXPECT_FALSE(box.intact());
    for (const auto& p : box.Pieces) EXPECT_TRUE(p->getComponent<cr::RigidBody>()->isSimulated());
    frames(60);
    EXPECT_GT(car().position().x, 30) << "the car drives on through the pieces";
}

TEST_F(PropsTest, TheCutterBurstsACrateAndItsPiecesReachTheDebrisLayerAfterAFifthOfASecond) {
    loadWith(crate("C", 28), withArmour(10));
    ASSERT_TRUE(objectAt(scene(), "/Car/Armor_0/Cutter").activeInHierarchy());
    placeCar(22, 0.95f);
    auto& box = comp<Box>("/C");
    ASSERT_LT(DRIVE_UNTIL(box.cutterTouched(), 300), 300) << "the blade never reached it";
    pm().stopOxRight();
    EXPECT_FALSE(box.intact());
    EXPECT_EQ(welds(box.pieceWelds()), 0);
    EXPECT_TRUE(box.killSound()->isPlaying());
    EXPECT_FALSE(at("/C").getComponent<cr::SpriteRenderer>()->enabled());
    EXPECT_TRUE(at("/C").getComponent<cr::BoxCollider>()->isTrigger());
    frames(9);  // 0.15 s
    EXPECT_TRUE(allOnLayer(at("/C"), box.Pieces, 11));
    frames(6);  // 0.25 s
    EXPECT_TRUE(allOnLayer(at("/C"), box.Pieces, 13));
}

TEST_F(PropsTest, ACutAfterABreakRunsTheBreakAgainWithTheShortWaitAndAnEmptyCrateStillYieldsToTheCutter) {
    loadWith(crate("C", 28) + crate("Empty", 24, R"(, "set": {"Box.BoxBroken": []})"));
    placeCar(14, 0.95f);
    frames(30);
    auto& box = comp<Box>("/C");
    auto& cutter = at("/Car/Armor_0");  // any object tagged "Cutter" will do; the blade is hidden without armour
    cutter.setTag("Cutter");
    // Broken by force first: the long wait.
    box.pieceWelds()[0]->remove();
    frames(1);
    ASSERT_FALSE(box.intact());
    frames(66);  // 1.1 s
    ASSERT_TRUE(allOnLayer(at("/C"), box.Pieces, 13));
    // Back on the props layer by hand and quiet, then cut: the sound again, and the debris layer 0.2 s on.
    box.killSound()->stop();
    breakableLayer(at("/C"), box.Pieces, 11);
    box.onTriggerBegin(cutter);
    EXPECT_TRUE(box.cutterTouched());
    EXPECT_TRUE(box.killSound()->isPlaying());
    frames(9);
    EXPECT_TRUE(allOnLayer(at("/C"), box.Pieces, 11));
    frames(6);
    EXPECT_TRUE(allOnLayer(at("/C"), box.Pieces, 13));

    // No pieces, no welds: force cannot break it, the cutter can.
    auto& empty = comp<Box>("/Empty");
    EXPECT_TRUE(empty.pieceWelds().empty());
    frames(30);
    EXPECT_TRUE(empty.intact());
    empty.onTriggerBegin(cutter);
    EXPECT_FALSE(empty.intact());
    EXPECT_TRUE(empty.killSound()->isPlaying());
    EXPECT_FALSE(at("/Empty").getComponent<cr::SpriteRenderer>()->enabled());
    EXPECT_TRUE(at("/Empty").getComponent<cr::BoxCollider>()->isTrigger());
}

TEST_F(PropsTest, ABeamIgnoresTheCutterAndBurstsOnlyWhenAWeldBreaks) {
    loadWith(beam("B", 28), withArmour(10));
    placeCar(20, 0.95f);
    frames(30);
    auto& b = comp<Beam>("/B");
    ASSERT_TRUE(b.awake());
    // Touched by the blade's trigger alone: nothing happens.
    b.onTriggerBegin(at("/Car/Armor_0/Cutter"));
    frames(2);
    EXPECT_TRUE(b.intact());
    EXPECT_EQ(welds(b.pieceWelds()), 4);
    // Two welds giving way in one frame: one break, one sound, the debris layer a second later.
    b.pieceWelds()[1]->remove();
    b.pieceWelds()[2]->remove();
    frames(1);
    EXPECT_FALSE(b.intact());
    EXPECT_EQ(welds(b.pieceWelds()), 0);
    EXPECT_TRUE(b.killSound()->isPlaying());
    EXPECT_TRUE(at("/B").getComponent<cr::CapsuleCollider>()->isTrigger());
    EXPECT_FALSE(at("/B").getComponent<cr::SpriteRenderer>()->enabled());
    frames(54);
    EXPECT_TRUE(allOnLayer(at("/B"), b.Pieces, 11));
    frames(9);
    EXPECT_TRUE(allOnLayer(at("/B"), b.Pieces, 13));
}

// ---- barrels ----

TEST_F(PropsTest, ABarrelGoesOffOnceWhenTheCarOrAStrikerHitsItAndNotForOtherBlocks) {
    struct Case {
        std::string tag;  // "Car": the car drives into it; else a block of that kind falls onto it (striker())
        bool explodes;
    };
    const std::vector<Case> cases = {{"Car", true},  {"Striker", true}, {"BoxMask", false}, {"Land", false},
                                     {"Box", false}, {"Alien", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const bool byCar = c.tag == "Car";
        loadWith(barrel("Barrel", 28) + (byCar ? "" : striker("S", c.tag, 28, 3)));
        auto& drum = at("/Barrel/Drum");
        auto& barrelC = comp<BarrelExplosion>("/Barrel/Drum");
        auto& animator = comp<cr::Animator>("/Barrel/Drum/anim");
        EXPECT_EQ(comp<cr::SpriteRenderer>("/Barrel/Drum/anim").renderingLayerMask, 100u);
        ASSERT_TRUE(barrelC.explosionSound());
        EXPECT_EQ(barrelC.explosionSound()->clip.name, "explosion.wav");
        EXPECT_FALSE(barrelC.explosionSound()->loop);
        EXPECT_FALSE(animator.enabled());
        if (byCar) {
            placeCar(22, 0.95f);
            launchCar(7);
            DRIVE_UNTIL(!barrelC.intact(), 120);
        } else {
            framesUntil([&] { return !barrelC.intact(); }, 120);
        }
        if (!c.explodes) {
            EXPECT_TRUE(barrelC.intact());
            EXPECT_FALSE(barrelC.explosionSound()->isPlaying());
            EXPECT_FALSE(animator.enabled());
            EXPECT_TRUE(drum.getComponent<cr::SpriteRenderer>()->enabled());
            EXPECT_NEAR(at("/S").position().y, 1.2f, 0.05f) << "the block came to rest on the drum";
            continue;
        }
        ASSERT_FALSE(barrelC.intact());
        EXPECT_TRUE(barrelC.explosionSound()->isPlaying());
        EXPECT_TRUE(animator.enabled());
        EXPECT_FALSE(drum.getComponent<cr::SpriteRenderer>()->enabled());
        EXPECT_FALSE(drum.getComponent<cr::BoxCollider>()->isTrigger()) << "its collider stays";
        frames(15);  // 0.25 s
        EXPECT_EQ(drum.layer(), 11);
        EXPECT_EQ(at("/Barrel").layer(), 11);
        frames(6);  // 0.35 s
        EXPECT_EQ(drum.layer(), 13);
        EXPECT_EQ(at("/Barrel").layer(), 13);
        frames(30);  // the blast has played to its last frame, and its smoke thins away
        EXPECT_EQ(animator.currentState(), "Fade");
        EXPECT_EQ(comp<cr::SpriteRenderer>("/Barrel/Drum/anim").sprite.name, "props/explosion_5.svg");
        frames(60);
        EXPECT_LT(at("/Barrel/Drum/anim").localScale().x, 0.05f);
    }
}

TEST_F(PropsTest, ASecondStrikeAfterTheExplosionDoesNothing) {
    loadWith(barrel("Barrel", 28) + striker("S", "Striker", 28, 3) + striker("S2", "Striker", 15, 0.3f) +
             probe("Near", true, 11));
    auto& barrelC = comp<BarrelExplosion>("/Barrel/Drum");
    auto& animator = comp<cr::Animator>("/Barrel/Drum/anim");
    ASSERT_LT(framesUntil([&] { return !barrelC.intact(); }, 120), 120);
    barrelC.explosionSound()->stop();
    animator.setEnabled(false);
    at("/S").setPosition({15, 0.3f, 0});  // the first block out of the way
    // A second block lands on the (now debris-layer, still solid for props) drum; a probe waits beside it.
    frames(30);
    const auto d = at("/Barrel/Drum").position();
    at("/Near").setPosition({d.x + 1, d.y, 0});
    drop("/S2", d.x, d.y + 1.5f);
    frames(60);
    EXPECT_NEAR(at("/S2").position().y, d.y + 0.7f, 0.1f) << "the block struck the drum and rests on it";
    EXPECT_FALSE(barrelC.explosionSound()->isPlaying());
    EXPECT_FALSE(animator.enabled());
    EXPECT_EQ(bodyAt("/Near").velocity().x, 0) << "no second blast";
}

TEST_F(PropsTest, TheBlastPushesLoosePartsOnItsLayersAwayFromItsCentre) {
    loadWith(barrel("Barrel", 28) + striker("S", "Striker", 15, 0.3f) +
             probe("BoxRight", true, 11) + probe("AlienLeft", true, 10) + probe("DeadAbove", true, 16) +
             probe("Plain", false, 11) + probe("DebrisBox", true, 13) + probe("Far", true, 11) +
             probe("EdgeIn", true, 11, {-0.5f}) + probe("Centre", true, 11) + probe("Twice", true, 11, {0, 0.1f}));
    frames(60);  // the drum settles on the ground
    const auto d = at("/Barrel/Drum").position();
    const float power = comp<BarrelExplosion>("/Barrel/Drum").power;
    const float radius = comp<BarrelExplosion>("/Barrel/Drum").radius;
    struct Case {
        std::string name;
        float dx, dy;
        float pushes;  // times the blast pushes it (0: not at all)
    };
    const std::vector<Case> cases = {
        {"BoxRight", 2, 0, 1},          {"AlienLeft", -3, 0, 1},   {"DeadAbove", 0, 2, 1},
        {"Plain", 1.5f, 0, 0},          {"DebrisBox", 2.5f, 0, 0}, {"Far", radius + 0.5f, 0, 0},
        {"EdgeIn", radius + 0.3f, 0, 1}, {"Centre", 0, 0, 0},      {"Twice", 0, -2, 2},
    };
    for (const auto& c : cases) at("/" + c.name).setPosition({d.x + c.dx, d.y + c.dy, 0});
    drop("/S", d.x, d.y + 1.5f);
    frames(3);
    for (const auto& c : cases) ASSERT_EQ(bodyAt("/" + c.name).velocity().x, 0) << c.name << " moved early";
    auto& barrelC = comp<BarrelExplosion>("/Barrel/Drum");
    ASSERT_LT(framesUntil([&] { return !barrelC.intact(); }, 60), 60);
    frames(3);  // the force acts during the next step
    const float dt = runtime->time().fixedDeltaTime;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = bodyAt("/" + c.name).velocity();
        // Force (p - c) * power for one step on a 1 kg body.
        EXPECT_NEAR(v.x, c.pushes * c.dx * power * dt, 0.02f);
        EXPECT_NEAR(v.y, c.pushes * c.dy * power * dt, 0.02f);
    }
    EXPECT_GT(std::abs(bodyAt("/EdgeIn").velocity().x), power * radius * dt)
        << "reached through its collider, pushed harder than at the rim";
}

TEST_F(PropsTest, ABlastBurstsANearbyCrate) {
    loadWith(barrel("Barrel", 28) + crate("Near", 29.6f) + striker("S", "Striker", 15, 0.3f));
    placeCar(20, 0.95f);
    frames(60);
    auto& box = comp<Box>("/Near");
    ASSERT_TRUE(box.awake());
    ASSERT_TRUE(box.intact());
    ASSERT_EQ(welds(box.pieceWelds()), 4);
    const auto d = at("/Barrel/Drum").position();
    drop("/S", d.x, d.y + 1.5f);
    auto& barrelC = comp<BarrelExplosion>("/Barrel/Drum");
    ASSERT_LT(framesUntil([&] { return !barrelC.intact(); }, 60), 60);
    EXPECT_LT(framesUntil([&] { return !box.intact(); }, 10), 10) << "the blast broke no weld";
    EXPECT_GT(box.Pieces[1]->position().x, 29.6f) << "pieces fly away from the barrel";
}

TEST_F(PropsTest, ACratePushedIntoABarrelSetsItOff) {
    loadWith(barrel("Barrel", 28) + crate("C", 26.5f));
    placeCar(20, 0.95f);
    frames(60);
    auto& barrelC = comp<BarrelExplosion>("/Barrel/Drum");
    ASSERT_TRUE(barrelC.intact());
    bodyAt("/C").setVelocity({3, 0});
    for (const auto& p : comp<Box>("/C").Pieces) p->getComponent<cr::RigidBody>()->setVelocity({3, 0});
    EXPECT_LT(framesUntil([&] { return !barrelC.intact(); }, 60), 60);
}

// ---- what the actors fill in themselves ----

// An object reference and a component reference as reports write them: the object's path, or null.
nlohmann::json pathOf(const cr::ObjectRef& o) { return o ? nlohmann::json(o->path()) : nlohmann::json(nullptr); }
template <class T>
nlohmann::json pathOf(const cr::Ref<T>& c) {
    return c ? nlohmann::json(c->object().path()) : nlohmann::json(nullptr);
}

// Reports and scripts read this state by its own name, game code and tests through the accessors: the two
// must name the same member at every moment, and no script may write it.
TEST_F(PropsTest, WhatTheActorsFillThemselvesIsReportedAsTheirAccessorsReadItAndNoScriptSetsIt) {
    loadWith(beam("B", 14) + crate("C", 28) + barrel("X", 45) + use("walker", "W", 50, 0.95f) +
             use("soldier", "S", 60, 0.95f));
    auto& box = comp<Box>("/C");
    auto& beamC = comp<Beam>("/B");
    auto& barrelC = comp<BarrelExplosion>("/X/Drum");
    auto& walker = comp<game::Alien_0>("/W");
    auto& soldier = comp<game::Alien_1>("/S/Alien_1");
    struct Reported {
        const char* fieldPath;                 // OBJECT/TYPE.FIELD, as reports and scripts name it
        std::function<nlohmann::json()> read;  // the same state through the accessor
    };
    const std::vector<Reported> table = {
        {"/C/Box.Player", [&] { return pathOf(box.car()); }},
        {"/C/Box.Check", [&] { return nlohmann::json(box.intact()); }},
        {"/C/Box.CheckPlayer", [&] { return nlohmann::json(box.awake()); }},
        {"/C/Box.Destory", [&] { return nlohmann::json(box.leftBehind()); }},
        {"/C/Box.TriggerCutter", [&] { return nlohmann::json(box.cutterTouched()); }},
        {"/C/Box.Murder", [&] { return pathOf(box.killSound()); }},
        {"/B/Beam.Check", [&] { return nlohmann::json(beamC.intact()); }},
        {"/B/Beam.CheckPlayer", [&] { return nlohmann::json(beamC.awake()); }},
        {"/B/Beam.Destory", [&] { return nlohmann::json(beamC.leftBehind()); }},
        {"/X/Drum/BarrelExplosion.check", [&] { return nlohmann::json(barrelC.intact()); }},
        {"/X/Drum/BarrelExplosion.Sound", [&] { return pathOf(barrelC.explosionSound()); }},
        {"/W/Alien_0.check", [&] { return nlohmann::json(walker.alive()); }},
        {"/W/Alien_0.checkTrigger", [&] { return nlohmann::json(!walker.wasCut()); }},
        {"/W/Alien_0.CheckPlayer", [&] { return nlohmann::json(walker.awake()); }},
        {"/W/Alien_0.Destory", [&] { return nlohmann::json(walker.leftBehind()); }},
        {"/W/Alien_0.motorspeed.motorSpeed", [&] { return nlohmann::json(walker.walkMotor().motorSpeed); }},
        {"/W/Alien_0.Shot_Souse", [&] { return pathOf(walker.shotSound()); }},
        {"/S/Alien_1/Alien_1.check", [&] { return nlohmann::json(soldier.alive()); }},
        {"/S/Alien_1/Alien_1.checkTrigger", [&] { return nlohmann::json(!soldier.wasCut()); }},
        {"/S/Alien_1/Alien_1.HJthigh_R", [&] { return pathOf(soldier.rightThighHinge()); }},
        {"/S/Alien_1/Alien_1.thigh_L_L_L", [&] { return pathOf(soldier.leftBoot()); }},
        {"/S/Alien_1/Alien_1.rb", [&] { return pathOf(soldier.torso()); }},
        {"LevelUI.end", [&] { return nlohmann::json(level().ended()); }},
        {"LevelUI.CarX", [&] { return nlohmann::json(level().startX()); }},
        {"LevelUI.EndOfLevelX", [&] { return nlohmann::json(level().fullBarX()); }},
        {"LevelUI.money", [&] { return nlohmann::json(level().baseReward()); }},
        {"LevelUI.music", [&] { return pathOf(level().musicSource()); }},
    };
    const auto expectAgreed = [&](const char* moment) {
        SCOPED_TRACE(moment);
        for (const auto& r : table) EXPECT_EQ(cr::readField(*runtime, r.fieldPath), r.read()) << r.fieldPath;
    };
    cr::GameObject& cutter = at("/Car/Armor_0");  // any object tagged "Cutter" will do
    cutter.setTag("Cutter");
    // The car short of the crate, within reach of it, past it; then the cutter on the crate and both aliens.
    placeCar(7, 0.95f);
    frames(2);
    expectAgreed("the car at the start");
    placeCar(20, 0.95f);
    frames(2);
    expectAgreed("the crate within reach");
    placeCar(37.5f, 0.95f);
    frames(2);
    expectAgreed("the car past the crate and the beam");
    ASSERT_TRUE(box.awake() && box.leftBehind() && box.intact()) << "the moments the table is meant to tell apart";
    box.onTriggerBegin(cutter);
    walker.onTriggerBegin(cutter);
    soldier.onTriggerBegin(cutter);
    frames(1);
    expectAgreed("after the cuts");
    ASSERT_TRUE(!box.intact() && box.cutterTouched() && walker.wasCut() && soldier.wasCut());

    for (const auto& r : table) {
        try {
            cr::writeField(*runtime, r.fieldPath, cr::readField(*runtime, r.fieldPath));
            ADD_FAILURE() << r.fieldPath << " was set by a script";
        } catch (const cr::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot be set"), std::string::npos) << r.fieldPath << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace crtest
