// Actors far ahead of the car hold back their per-frame step until the proximity watch wakes them, and
// they still wake on exactly the frame their own rule says: crates, beams and walking aliens once
// car.x > x − Distance, a soldier spawner once car.x > x − MaxDist. Real runtime, real physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "actors/alien_0.h"
#include "actors/beam.h"
#include "actors/box.h"
#include "actors/ins_soldier.h"
#include "actors/proximity_watch.h"
#include "support/level_fixture.h"

namespace crtest {
namespace {

class ProximityWatchTest : public LevelFixture {
protected:
    void loadWith(const std::string& objects) {
        loadLevelAs("level_watch", "proving_ground", game::Save{}, [&](std::string text) {
            const std::string anchor = R"({"template": "level_screen"})";
            text.replace(text.find(anchor), 0, objects);
            return text;
        });
        frames(1);
    }
    static std::string use(const std::string& tmpl, const std::string& name, float x, float y) {
        return R"({"template": "actors/)" + tmpl + R"(", "name": ")" + name + R"(", "position": [)" +
               std::to_string(x) + ", " + std::to_string(y) + "]},\n";
    }
};

TEST_F(ProximityWatchTest, ActorsAheadHoldTheirStepAndWakeOnTheFrameTheirOwnRuleSays) {
    loadWith(use("crate", "C", 60, 3) + use("beam", "B", 75, 3) + use("walker", "W", 90, 3) +
             use("soldier_spawner", "S", 110, 3));
    auto& crate = *scene().find("C")->getComponent<game::Box>();
    auto& beam = *scene().find("B")->getComponent<game::Beam>();
    auto& walker = *scene().find("W")->getComponent<game::Alien_0>();
    auto* watch = scene().system<game::ProximityWatch>();
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->waiting(), 4u);
    EXPECT_TRUE(crate.frameStepHeld());
    EXPECT_TRUE(beam.frameStepHeld());
    EXPECT_TRUE(walker.frameStepHeld());
    EXPECT_TRUE(scene().findComponent<game::insSoldier>()->frameStepHeld());

    // The car slides forward in small teleports, its bodies switched off so it goes exactly where it is put.
    for (auto* b : car().getComponentsInChildren<cr::RigidBody>()) b->setSimulated(false);
    const float crateX = 60, beamX = 75, walkerX = 90, spawnerX = 110;
    bool spawned = false;
    for (float x = 30; x < 100; x += 0.125f) {
        car().setPosition({x, 4, car().position().z});
        frames(1);
        SCOPED_TRACE("car at " + std::to_string(x));
        ASSERT_EQ(crate.awake(), x > crateX - crate.Distance);
        ASSERT_EQ(beam.awake(), x > beamX - beam.Distance);
        ASSERT_EQ(walker.awake(), x > walkerX - walker.Distance);
        const bool spawnerGone = scene().findComponent<game::insSoldier>() == nullptr;
        ASSERT_EQ(spawnerGone, x > spawnerX - 25);
        spawned = spawned || spawnerGone;
        // Held means out of reach: no actor is held once its own rule could fire.
        if (crate.frameStepHeld()) {
            ASSERT_LE(x, crateX - crate.Distance);
        }
        if (walker.frameStepHeld()) {
            ASSERT_LE(x, walkerX - walker.Distance);
        }
    }
    EXPECT_TRUE(spawned);
    EXPECT_EQ(watch->waiting(), 0u);
    EXPECT_FALSE(crate.frameStepHeld());
    EXPECT_FALSE(walker.frameStepHeld());
}

TEST_F(ProximityWatchTest, ActorsAlreadyWithinReachAtTheStartKeepTheirStep) {
    loadWith(use("crate", "C", 20, 0.51f) + use("walker", "W", 24, 0.66f));
    EXPECT_FALSE(scene().find("C")->getComponent<game::Box>()->frameStepHeld());
    EXPECT_FALSE(scene().find("W")->getComponent<game::Alien_0>()->frameStepHeld());
    EXPECT_TRUE(scene().find("C")->getComponent<game::Box>()->awake());
    EXPECT_TRUE(scene().find("W")->getComponent<game::Alien_0>()->awake());
}

TEST_F(ProximityWatchTest, WithoutACarEachActorSaysSoAndStaysFrozen) {
    loadLevelAs("level_watch", "proving_ground", game::Save{}, [&](std::string text) {
        // The car stays (the screen's buttons name it) but is no longer tagged as the car.
        const std::string car = R"("template": "cars/retro",)";
        text.replace(text.find(car) + car.size(), 0, R"( "tag": "Parked",)");
        const std::string anchor = R"({"template": "level_screen"})";
        return text.replace(text.find(anchor), 0, use("crate", "C", 20, 0.51f) + use("walker", "W", 24, 0.66f) +
                                                      use("barrel", "B", 28, 0.5f));
    });
    ASSERT_EQ(scene().findWithTag("Car"), nullptr);
    frames(30);
    const auto& lines = runtime->log().lines();
    for (const char* said : {"crate 'C' finds no car", "walking alien 'W' finds no car", "barrel 'Drum' finds no car"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(said) != std::string::npos; }))
            << said;
    const auto& crate = *scene().find("C")->getComponent<game::Box>();
    const auto& walker = *scene().find("W")->getComponent<game::Alien_0>();
    EXPECT_FALSE(crate.awake());
    EXPECT_FALSE(walker.awake());
    EXPECT_FALSE(crate.car());
    EXPECT_FALSE(scene().find("C")->getComponent<cr::RigidBody>()->isSimulated()) << "frozen where the scene put it";
}

}  // namespace
}  // namespace crtest
