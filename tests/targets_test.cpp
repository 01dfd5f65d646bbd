// What the car's tools ask of what they touch, on the tools' own range (tests/data/scenes/target_range.json)
// with real physics: the blade's sound, a barrel's blast, a barrel's trigger and the gun each ask an
// interface on the touched object's components (actors/targets.h). A tag alone decides nothing, an object
// with the interface and no tag is answered, and the actors give their parts the answers they need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/barrel_explosion.h"
#include "actors/loose_part.h"
#include "platform/audio/audio_source.h"
#include "support/level_fixture.h"
#include "support/target_probes.h"
#include "vehicle/cutter_sound.h"

namespace crtest {
namespace {

using game::BarrelExplosion;
using game::Save;

// The range is flat at 0; a barrel's origin stands 0.51 m above it.
constexpr float kBarrelClearance = 0.51f;

Save withGear(float bullets, float armour) {
    Save s;
    s.car_0_4 = bullets;
    s.car_0_7 = armour;
    return s;
}

// One object a tool meets: its tag and the components it carries (JSON, each preceded by a comma).
struct Target {
    std::string tag;
    std::string components;
};
const std::string kLoosePart = R"(, {"type": "LoosePart"})";
const std::string kBody = R"(, {"type": "RigidBody", "mass": 1, "gravityScale": 0})";

class TargetsTest : public LevelFixture {
protected:
    TargetsTest() { moreTypes = registerTargetProbes; }

    // The range with the given objects (JSON, each followed by a comma) added to its list.
    void loadWith(const std::string& objects, const Save& record = Save{}) {
        loadLevelAs("level_targets", "target_range", record, [&](std::string text) {
            const std::string anchor = R"({"template": "level_screen"})";
            text.replace(text.find(anchor), 0, objects);
            return text;
        });
        frames(1);  // the car is placed by its set-up in the first frame
    }
    static std::string object(const std::string& name, const Target& t, int layer, float x, float y,
                              const std::string& colliders) {
        return R"({"name": ")" + name + R"(", "tag": ")" + t.tag + R"(", "layer": )" + std::to_string(layer) +
               R"(, "position": [)" + std::to_string(x) + ", " + std::to_string(y) + R"(], "components": [)" +
               colliders + t.components + "]},\n";
    }
    static std::string trigger(float w, float h, float dx = 0) {
        return R"({"type": "BoxCollider", "isTrigger": true, "size": [)" + std::to_string(w) + ", " +
               std::to_string(h) + "], \"offset\": [" + std::to_string(dx) + ", 0]}";
    }
    static std::string barrel(float x) {
        return R"({"template": "actors/barrel", "name": "Barrel", "position": [)" + std::to_string(x) + ", " +
               std::to_string(kBarrelClearance) + "]},\n";
    }

    cr::GameObject& at(const std::string& path) { return objectAt(scene(), path); }
    template <class T>
    T* find(const std::string& path) {
        return at(path).getComponent<T>();
    }
};

#define DRIVE_UNTIL(cond, limit) (pm().moveOxRight(), framesUntil([&] { return (cond); }, (limit)))

// ---- the blade's sound ----

TEST_F(TargetsTest, TheBladeSingsOnWhatAnswersCuttableAndNeverOnATagAlone) {
    struct Case {
        std::string what;
        Target target;
        bool sings;
    };
    const std::vector<Case> cases = {
        {"a loose part, untagged", {"Untagged", kLoosePart}, true},
        {"a cuttable that says yes, untagged", {"Untagged", R"(, {"type": "TestCuttable"})"}, true},
        {"a cuttable that says no, tagged as an alien",
         {"Alien", R"(, {"type": "TestCuttable", "answer": false})"},
         false},
        {"the old crate-piece tag alone", {"Box", ""}, false},
        {"the old alien tag alone", {"Alien", ""}, false},
        {"something only a blast pushes", {"Untagged", R"(, {"type": "TestBlastable"})"}, false},
        {"a barrel striker", {"BoxMask", R"(, {"type": "TestStriker"})"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A crate-sized zone at blade height, 14 m along the flat.
        loadWith(object("Zone", c.target, 11, 14, 0.8f, trigger(3, 0.6f)), withGear(0, 10));
        ASSERT_TRUE(at("/Car/Armor_0/Cutter").activeInHierarchy()) << "the blade is fitted";
        auto* sound = find<game::CutterSound>("/Car/Armor_0/Cutter");
        ASSERT_TRUE(sound && sound->bladeSound());
        const float bladeAhead = at("/Car/Armor_0/Cutter").position().x - car().position().x;
        auto blade = [&] { return car().position().x + bladeAhead; };
        DRIVE_UNTIL(sound->bladeSound()->isPlaying() || blade() > 14, 600);
        ASSERT_TRUE(sound->bladeSound()->isPlaying() || blade() > 14) << "the blade reached the zone";
        EXPECT_EQ(sound->bladeSound()->isPlaying(), c.sings);
        EXPECT_EQ(sound->bladeSound()->loop, c.sings);
        if (auto* asked = find<TestCuttable>("/Zone")) {
            EXPECT_GT(asked->asked, 0) << "the blade asked the zone";
        }
    }
}

// ---- a barrel's blast ----

TEST_F(TargetsTest, TheBlastPushesWhatAnswersBlastableOncePerColliderAndNothingForATagAlone) {
    struct Case {
        std::string name;
        Target target;
        int layer;
        float dx;
        int colliders;
        int pushes;  // times the blast pushes it
    };
    const std::string blastable = R"(, {"type": "TestBlastable"})";
    const std::vector<Case> cases = {
        {"Loose", {"Untagged", kBody + kLoosePart}, 11, 2, 1, 1},
        {"Blastable", {"Untagged", kBody + blastable}, 10, -2, 1, 1},
        {"TwoColliders", {"Untagged", kBody + blastable}, 11, 3, 2, 2},
        {"OldPieceTag", {"Box", kBody}, 11, -3, 1, 0},
        {"OldAlienTag", {"Alien", kBody}, 10, 1.5f, 1, 0},
        {"OnlyCuttable", {"Untagged", kBody + R"(, {"type": "TestCuttable"})"}, 11, -1.5f, 1, 0},
        {"Striker", {"BoxMask", kBody + R"(, {"type": "TestStriker"})"}, 11, 2.5f, 1, 0},
        {"OffTheLayers", {"Untagged", kBody + blastable}, 13, -2.5f, 1, 0},  // debris: the blast looks past it
    };
    std::string objects = barrel(28);
    // A falling block that sets the barrel off, waiting to the side until it is dropped.
    objects += object("S", {"Untagged", R"(, {"type": "RigidBody", "mass": 1}, {"type": "TestStriker"})"}, 11, 15,
                      0.3f, R"({"type": "BoxCollider", "size": [0.4, 0.4]})");
    for (const auto& c : cases) {
        std::string colliders = trigger(0.4f, 0.4f);
        if (c.colliders == 2) colliders += ", " + trigger(0.4f, 0.4f, 0.1f);
        objects += object(c.name, c.target, c.layer, 0, 30, colliders);
    }
    loadWith(objects);
    frames(60);  // the drum settles on the ground
    const auto d = at("/Barrel/Drum").position();
    auto& barrelC = *find<BarrelExplosion>("/Barrel/Drum");
    for (const auto& c : cases) at("/" + c.name).setPosition({d.x + c.dx, d.y, 0});
    at("/S").setPosition({d.x, d.y + 1.5f, 0});
    ASSERT_LT(framesUntil([&] { return !barrelC.intact(); }, 60), 60) << "the striker set the barrel off";
    frames(3);  // the force acts during the next step
    const float dt = runtime->time().fixedDeltaTime;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = find<cr::RigidBody>("/" + c.name)->velocity();
        // Force (p - c) * power for one step on a 1 kg body.
        EXPECT_NEAR(v.x, c.pushes * c.dx * barrelC.power * dt, 0.02f);
        if (auto* probe = find<TestBlastable>("/" + c.name)) {
            EXPECT_EQ(probe->blasts, c.pushes) << "asked once per collider in reach";
            if (c.pushes > 0) {
                EXPECT_FLOAT_EQ(probe->last.power, barrelC.power);
            }
        }
    }
}

TEST_F(TargetsTest, ABlastOnALoosePartWithoutABodyIsHarmless) {
    // A loose part that is only a collider (a shin's second box, say) beside one with a body.
    loadWith(barrel(28) +
             object("Bare", {"Untagged", kLoosePart}, 11, 29.5f, 0.5f, trigger(0.4f, 0.4f)) +
             object("Loose", {"Untagged", kBody + kLoosePart}, 11, 30, 0.5f, trigger(0.4f, 0.4f)) +
             object("S", {"Untagged", R"(, {"type": "RigidBody", "mass": 1}, {"type": "TestStriker"})"}, 11, 28, 3,
                    R"({"type": "BoxCollider", "size": [0.4, 0.4]})"));
    auto& barrelC = *find<BarrelExplosion>("/Barrel/Drum");
    ASSERT_LT(framesUntil([&] { return !barrelC.intact(); }, 120), 120);
    frames(3);
    EXPECT_GT(find<cr::RigidBody>("/Loose")->velocity().x, 0) << "the blast went on to the next one";
}

// ---- a barrel's trigger ----

TEST_F(TargetsTest, ABarrelGoesOffOnlyWhenWhatStrikesItAnswersThatItSetsItOff) {
    struct Case {
        std::string what;
        Target block;
        bool explodes;
    };
    const std::vector<Case> cases = {
        {"a striker that says yes, untagged", {"Untagged", R"(, {"type": "TestStriker"})"}, true},
        {"a striker that says no, with the old tag",
         {"BoxMask", R"(, {"type": "TestStriker", "answer": false})"},
         false},
        {"the old intact-body tag alone", {"BoxMask", ""}, false},
        {"the car's tag alone", {"Car", ""}, false},
        {"a loose part", {"Box", kLoosePart}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loadWith(barrel(28) + object("S", {c.block.tag, R"(, {"type": "RigidBody", "mass": 1})" + c.block.components},
                                     11, 28, 3, R"({"type": "BoxCollider", "size": [0.4, 0.4]})"));
        auto& barrelC = *find<BarrelExplosion>("/Barrel/Drum");
        framesUntil([&] { return !barrelC.intact(); }, 120);
        EXPECT_EQ(!barrelC.intact(), c.explodes);
        EXPECT_EQ(barrelC.explosionSound()->isPlaying(), c.explodes);
        if (!c.explodes) {
            EXPECT_NEAR(at("/S").position().y, 1.2f, 0.05f) << "the block came to rest on the drum";
        }
    }
}

TEST_F(TargetsTest, TheCarDrivingIntoABarrelSetsItOffAndSoDoesAnotherBarrelKnockedIntoIt) {
    // The car: its body answers for it.
    loadWith(barrel(12));
    auto& first = *find<BarrelExplosion>("/Barrel/Drum");
    EXPECT_LT(DRIVE_UNTIL(!first.intact(), 600), 600) << "the car never set it off";

    // A drum falling onto another: both go off, each struck by the other.
    loadWith(barrel(28) + R"({"template": "actors/barrel", "name": "Falling", "position": [28, 3]},
)");
    auto& lower = *find<BarrelExplosion>("/Barrel/Drum");
    auto& upper = *find<BarrelExplosion>("/Falling/Drum");
    EXPECT_LT(framesUntil([&] { return !lower.intact() && !upper.intact(); }, 120), 120);
}

// ---- the gun ----

TEST_F(TargetsTest, TheGunShootsWhatAnswersShootableAndNothingForATagAlone) {
    struct Case {
        std::string what;
        Target target;
        int shots;    // shots the target took (only a shootable one counts them)
        bool spends;  // a bullet was spent
    };
    const std::vector<Case> cases = {
        {"a shootable, untagged", {"Untagged", R"(, {"type": "TestShootable"})"}, 1, true},
        {"a shootable that spends nothing", {"Alien", R"(, {"type": "TestShootable", "spends": false})"}, 1, false},
        {"the old alien tag alone", {"Alien", ""}, 0, false},
        {"a loose part with the old alien tag", {"Alien", kLoosePart}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Save bullets;  // and the armour a fresh record has, which lets the car drive
        bullets.car_0_4 = 5;
        loadWith(object("Target", c.target, 10, 14, 1.6f, trigger(0.5f, 0.5f)), bullets);
        ASSERT_TRUE(at("/Car/Weapon").activeSelf()) << "the gun is fitted";
        ASSERT_LT(DRIVE_UNTIL(car().position().x > 10, 600), 600);
        pm().stopOxRight();
        frames(10);
        if (auto* target = find<TestShootable>("/Target")) {
            EXPECT_EQ(target->shots, c.shots);
        }
        EXPECT_EQ(pm().WeaponBullet, c.spends ? 4 : 5);
    }
}

// ---- what the actors answer ----

TEST_F(TargetsTest, TheActorsAnswerForTheirBodiesAndGiveTheirPartsLooseParts) {
    loadWith(R"({"template": "actors/crate", "name": "Crate", "position": [20, 0.51]},
{"template": "actors/beam", "name": "Beam", "position": [24, 0.16]},
{"template": "actors/walker", "name": "Walker", "position": [32, 0.62]},
{"template": "actors/soldier", "name": "Soldier", "position": [40, 0.95]},
)" + barrel(50));
    struct Case {
        std::string path;
        bool cut, blast, strikes;
    };
    std::vector<Case> cases = {
        {"/Car", false, false, true},           {"/Car/Wheel_back", false, false, false},
        {"/Car/Armor_0", false, false, false},  {"/Crate", false, false, true},
        {"/Beam", false, false, true},          {"/Barrel/Drum", false, false, true},
        {"/Walker", true, true, false},         {"/Walker/Head", false, false, false},
        {"/Walker/Move", false, false, false},  {"/Soldier/Alien_1", true, true, false},
        {"/Soldier/Move", false, false, false},
    };
    for (const auto* group : {"/Crate/Piece_", "/Beam/Piece_"})
        for (int i = 0; i < 4; ++i) cases.push_back({group + std::to_string(i), true, true, false});
    for (const auto* part : {"head", "elbow_L", "elbow_L/Alien_0_11", "thigh_L", "thigh_L/Alien_0_8",
                             "thigh_L/Alien_0_8/Alien_0_9", "thigh_R", "thigh_R/Alien_0_3",
                             "thigh_R/Alien_0_3/Alien_0_4", "elbow_R", "elbow_R/Alien_0_1"})
        cases.push_back({std::string("/Soldier/") + part, true, true, false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const cr::GameObject& o = at(c.path);
        EXPECT_EQ(game::bladeSingsOn(o), c.cut);
        EXPECT_EQ(o.getComponent<game::Blastable>() != nullptr, c.blast);
        EXPECT_EQ(game::isBarrelStriker(o), c.strikes);
        EXPECT_LE(o.getComponents<game::LoosePart>().size(), 1u) << "one loose part at most";
        EXPECT_LE(o.getComponents<game::Cuttable>().size(), 1u) << "one answer, not two";
    }
}

}  // namespace
}  // namespace crtest
