// The run recorder's pose sampler on a car of the test's own (tests/data/scenes/turning_car.json): each
// sample holds the car's turn and each wheel's world turn as the scene works them out, on a car mirrored
// either way or not at all, and for a wheel taken off the car.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "level/pose_track.h"
#include "platform/object.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

TEST(PoseSampler, EachWheelsTurnIsItsWorldTurnOnAMirroredCarAndOffIt) {
    std::ifstream in(std::filesystem::path(CRATERRUN_TEST_DATA) / "scenes" / "turning_car.json");
    std::stringstream text;
    text << in.rdbuf();
    const struct {
        cr::Vec2 holderScale, carScale;
    } cases[] = {{{1, 1}, {1, 1}}, {{-1, 1}, {1, 1}}, {{1, 1}, {1, -1}}, {{-1, 1}, {1, -1}}, {{2, -3}, {-1, -1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "holder scale " << c.holderScale.x << "," << c.holderScale.y
                                        << ", car scale " << c.carScale.x << "," << c.carScale.y);
        TempDir dir;
        writeFile(dir.path() / "assets" / "scenes" / "Car.json", text.str());
        auto config = testConfig(dir.path() / "data");
        config.assetDir = dir.path() / "assets";
        auto runtime = makeRuntime(config);
        ASSERT_TRUE(runtime->loadScene("Car"));
        cr::Scene& scene = *runtime->activeScene();
        cr::GameObject& car = objectAt(scene, "/Holder/Car");
        cr::GameObject& front = objectAt(scene, "/Holder/Car/Front");
        cr::GameObject& rear = objectAt(scene, "/Holder/Car/Rear");
        objectAt(scene, "/Holder").setLocalScale(c.holderScale);
        car.setLocalScale(c.carScale);

        game::PoseTrack track;
        game::PoseSampler sampler;
        sampler.begin(&car, track);
        ASSERT_EQ(track.wheelCount(), 2u);
        std::vector<std::array<float, 3>> seen;  // car, front, rear as the scene has them
        for (int f = 0; f < 8; ++f) {
            if (f == 4) scene.setParent(rear, nullptr);  // off the car, where it was
            // Under 180 degrees a frame, so the unwrapped turns are the world turns themselves.
            car.setLocalRotation(car.localRotation() + 20);
            front.setLocalRotation(front.localRotation() + 100);
            rear.setLocalRotation(rear.localRotation() - 70);
            seen.push_back({car.rotation(), front.rotation(), rear.rotation()});
            sampler.frame(0.1 * f, track, true);
        }
        ASSERT_EQ(track.size(), seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            const game::CarPose p = track.poseAt(i);
            EXPECT_NEAR(p.rotation, seen[i][0], 0.051f) << "frame " << i;
            EXPECT_NEAR(p.wheels[0], seen[i][1], 0.051f) << "frame " << i;
            EXPECT_NEAR(p.wheels[1], seen[i][2], 0.051f) << "frame " << i;
        }
    }
}

}  // namespace
}  // namespace crtest
