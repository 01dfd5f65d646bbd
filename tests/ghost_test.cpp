// The track aids: the ghost of the best run follows the car's recorded poses on a level finished before,
// draws only (no object, no body: the physics runs the same with it and without it), and shows nothing
// when switched off or when its poses are missing or broken; the best-distance marker stands on the
// ground where the furthest attempt got to, on levels not finished yet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "level/attempt_tape.h"
#include "level/best_distance_marker.h"
#include "level/best_run_ghost.h"
#include "platform/render/offscreen.h"
#include "platform/render/render_world.h"
#include "platform/ui/button.h"
#include "state/game_version.h"
#include "state/level_records.h"
#include "state/track_aids.h"
#include "support/level_fixture.h"

namespace crtest {
namespace {

constexpr const char* kLevel = "level_1_1";
constexpr const char* kTrack = "ghost_track";  // tests/data/scenes: a hump, the finish at x = 70

struct Seen {
    double seconds;
    float x, y;
    std::vector<cr::Vec2> wheels;
};

struct Frame {  // every object's pose, bit for bit
    std::vector<std::tuple<std::string, float, float, float>> objects;
    bool operator==(const Frame&) const = default;
};

uint32_t fnv(const std::string& bytes) {  // the recording's checksum
    uint32_t h = 2166136261u;
    for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

std::string withChecksum(std::string body) {
    const uint32_t sum = fnv(body);
    body.append(reinterpret_cast<const char*>(&sum), 4);
    return body;
}

class GhostTest : public LevelFixture {
protected:
    game::AttemptTape& tape() { return game::AttemptTape::of(*runtime); }
    void gas() { object("/Screen/Gas")->getComponent<cr::Button>()->press(); }

    // Drives the fixture to the finish with the gas held; what the car did after every frame.
    std::vector<Seen> finishOnce() {
        loadLevelAs(kLevel, kTrack);
        const auto* before = tape().lastRecorded();
        gas();
        std::vector<Seen> seen;
        for (int f = 0; f < 4000 && tape().lastRecorded() == before; ++f) {
            frames(1);
            Seen s{tape().attemptSeconds(*runtime), car().position().x, car().position().y, {}};
            for (auto* w : game::carWheels(car())) s.wheels.push_back(w->position().xy());
            seen.push_back(s);
        }
        EXPECT_NE(tape().lastRecorded(), before) << "the attempt did not end";
        tape().flush(*runtime);
        return seen;
    }
    game::RunRecording best() {
        auto read = game::AttemptTape::readFile(game::AttemptTape::bestFile(*runtime, kLevel));
        EXPECT_TRUE(read.run) << read.error;
        return read.run ? *read.run : game::RunRecording{};
    }
    std::vector<const cr::WorldDecal*> decals() { return cr::RenderWorld::of(scene()).decals(); }
    Frame everything() {
        Frame f;
        for (auto* o : scene().allObjects())
            f.objects.emplace_back(o->path(), o->position().x, o->position().y, o->rotation());
        return f;
    }
};

TEST_F(GhostTest, TheGhostFollowsThePosesOfTheBestRun) {
    const auto seen = finishOnce();
    const auto run = best();
    ASSERT_EQ(run.outcome.reason, "Finish");
    ASSERT_FALSE(run.poses.empty());
    EXPECT_EQ(run.poses.wheelCount(), 2u);
    // Samples every 0.2 s of the attempt, each where the car was at that moment (to the millimetre).
    EXPECT_NEAR(static_cast<double>(run.poses.size()), run.outcome.seconds / game::PoseTrack::kInterval, 3);
    size_t matched = 0;
    for (size_t i = 0; i < run.poses.size(); ++i)
        for (const Seen& s : seen)
            if (std::fabs(s.seconds - run.poses.timeAt(i)) < 1e-6) {
                EXPECT_NEAR(run.poses.poseAt(i).x, s.x, 0.002) << i;
                EXPECT_NEAR(run.poses.poseAt(i).y, s.y, 0.002) << i;
                ++matched;
            }
    EXPECT_GE(matched + 1, run.poses.size()) << "the last sample is taken when the recording ends";

    // The next attempt stands still; the ghost drives the best run beside it, frame for frame.
    ASSERT_TRUE(runtime->loadScene(kLevel));
    const size_t objectsWithout = scene().allObjects().size();
    float furthest = 0, highest = -1e9f, lowest = 1e9f;
    double error = 0;
    for (const Seen& s : seen) {
        frames(1);
        const game::BestRunGhost* ghost = level().ghost();
        ASSERT_NE(ghost, nullptr) << runtime->log().lines().back();
        ASSERT_NEAR(tape().attemptSeconds(*runtime), s.seconds, 1e-9);
        // Between samples a straight line: a bounce on the springs or a hard stop is a few centimetres off.
        EXPECT_NEAR(ghost->shown().x, s.x, 0.1) << s.seconds;
        EXPECT_NEAR(ghost->shown().y, s.y, 0.1) << s.seconds;
        error += std::hypot(ghost->shown().x - s.x, ghost->shown().y - s.y);
        // The body's picture sits on the pose, the wheels' near the recorded wheels (on their springs).
        const auto& pictures = ghost->pictures();
        ASSERT_EQ(pictures.size(), 3u) << "body and two wheels: the hidden armour and flame stay out";
        size_t wheel = 0;
        for (const auto& p : pictures) {
            EXPECT_EQ(p->color.a, 102) << "about 40 % opaque";
            if (p->sprite.name.find("wheel") == std::string::npos) {
                EXPECT_NEAR(p->position.x, ghost->shown().x, 1e-4);
                EXPECT_NEAR(p->position.y, ghost->shown().y, 1e-4);
            } else {
                EXPECT_NEAR(p->position.x, s.wheels[wheel].x, 0.2) << s.seconds;
                EXPECT_NEAR(p->position.y, s.wheels[wheel].y, 0.2) << s.seconds;
                ++wheel;
            }
        }
        furthest = std::max(furthest, ghost->shown().x);
        highest = std::max(highest, ghost->shown().y);
        lowest = std::min(lowest, ghost->shown().y);
    }
    EXPECT_LT(error / static_cast<double>(seen.size()), 0.01) << "a centimetre off on average at most";
    EXPECT_LT(car().position().x, 6.0f) << "while the car stood at the start";

    // On screen: back to three seconds in, the ghost a little ahead of the car, drawn translucent over the
    // ground; without its pictures the frame is the one the level shows without a ghost.
    ASSERT_TRUE(runtime->loadScene(kLevel));
    frames(180);
    const game::BestRunGhost* ghost = level().ghost();
    ASSERT_NE(ghost, nullptr);
    ASSERT_GT(ghost->shown().x - car().position().x, 3.0f);
    cr::OffscreenRenderer screen(*runtime, 1280, 720);
    screen.render(&scene());
    EXPECT_EQ(screen.lastFrame().decalsDrawn, 3);
    const cr::Picture with = screen.picture();
    for (const auto& p : ghost->pictures()) p->visible = false;
    screen.render(&scene());
    EXPECT_EQ(screen.lastFrame().decalsDrawn, 0);
    const cr::Picture without = screen.picture();
    ASSERT_EQ(with.rgba.size(), without.rgba.size());
    size_t changed = 0;
    for (size_t i = 0; i < with.rgba.size(); i += 4) changed += std::memcmp(&with.rgba[i], &without.rgba[i], 3) != 0;
    EXPECT_GT(changed, 2000u) << "the ghost's pixels";
    EXPECT_LT(changed, 40000u) << "and only those";
    EXPECT_GT(furthest, 68.0f) << "the ghost reaches the finish";
    EXPECT_GT(highest - lowest, 0.8f) << "and climbs the hump on the way";
    EXPECT_EQ(scene().allObjects().size(), objectsWithout) << "the ghost is no object";
    EXPECT_EQ(scene().findWithTag("Car"), &car());
    EXPECT_EQ(level().bestMarker(), nullptr) << "a finished level shows no marker";
}

TEST_F(GhostTest, TheCarDrivesThroughTheGhostAsIfItWereNotThere) {
    finishOnce();
    // Two fresh runtimes on the same data, the same seed and the same input: one shows the ghost.
    auto attempt = [&](bool ghostOn, bool& ghostSeen, float& apart) {
        makeTestRuntime(dir.path() / "assets");
        game::setTrackAid(runtime->prefs(), game::TrackAid::Ghost, ghostOn);
        EXPECT_TRUE(runtime->loadScene(kLevel));
        gas();
        std::vector<Frame> out;
        apart = 0;
        for (int f = 0; f < 400; ++f) {
            frames(1);
            out.push_back(everything());
            if (const auto* g = level().ghost()) {
                ghostSeen = true;
                apart = std::max(apart, std::hypot(g->shown().x - car().position().x, g->shown().y - car().position().y));
            }
        }
        return out;
    };
    bool withGhost = false, withoutGhost = false;
    float apartWith = 0, apartWithout = 0;
    const auto shown = attempt(true, withGhost, apartWith);
    const size_t decalsShown = decals().size();
    const auto hidden = attempt(false, withoutGhost, apartWithout);
    EXPECT_TRUE(withGhost);
    EXPECT_EQ(decalsShown, 3u);
    EXPECT_LT(apartWith, 0.1f) << "the same drive: the car went through the ghost all the way";
    EXPECT_FALSE(withoutGhost) << "switched off: no ghost is made";
    EXPECT_TRUE(decals().empty()) << "and nothing is drawn";
    cr::OffscreenRenderer screen(*runtime, 1280, 720);
    screen.render(&scene());
    EXPECT_EQ(screen.lastFrame().decalsDrawn, 0);
    EXPECT_GT(screen.lastFrame().spritesDrawn, 0);
    ASSERT_EQ(shown.size(), hidden.size());
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], hidden[i]) << "frame " << i;
}

// A best run the ghost cannot use shows no ghost and says why, once; the level plays on.
TEST_F(GhostTest, MissingOrBrokenPosesShowNoGhostAndOneLogLine) {
    finishOnce();
    const auto file = game::AttemptTape::bestFile(*runtime, kLevel);
    game::RunRecording run = best();
    run.poses = game::PoseTrack{};
    const std::string bare = game::encodeRecording(run);  // ends: section length 2, no wheels, no samples
    ASSERT_EQ(bare.substr(bare.size() - 7, 3), std::string("\x02\x00\x00", 3));
    const std::string body = bare.substr(0, bare.size() - 7);
    std::string firstFormat = body;
    firstFormat[5] = 1;  // the first format: no pose section at all
    game::RunRecording threeWheels = best();
    threeWheels.poses = game::PoseTrack(3);
    threeWheels.poses.add(0, {5, 1, 0, {0, 0, 0}});

    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no file
        const char* says;
    };
    const Case cases[] = {
        {"no best run", std::nullopt, "its best run is not usable: cannot be read"},
        {"the first format", withChecksum(firstFormat), "recorded without the car's poses"},
        {"no samples", bare, "recorded without the car's poses"},
        {"a wheel count out of range", withChecksum(body + std::string("\x02\x63\x00", 3)), "has broken poses of its car"},
        {"times running backwards",
         withChecksum(body + std::string("\x0a\x00\x02", 3) + std::string("\x14\x00\x00\x00", 4) +
                      std::string("\x03\x00\x00\x00", 4)),
         "has broken poses of its car (its times run backwards)"},
        {"another car", game::encodeRecording(threeWheels), "has 3 wheels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        if (c.bytes) writeFile(file, *c.bytes);
        ASSERT_TRUE(runtime->loadScene(kLevel));
        const int before = logCount("ghost:");
        frames(30);
        EXPECT_EQ(level().ghost(), nullptr);
        EXPECT_TRUE(decals().empty());
        EXPECT_EQ(logCount("ghost:") - before, 1);
        EXPECT_TRUE(logHas(c.says)) << runtime->log().lines().back();
        EXPECT_GT(car().position().y, -1.0f) << "the level runs on";
    }
    // The first format still replays: only the ghost is missing.
    const auto old = game::decodeRecording(withChecksum(firstFormat), game::kGameVersion);
    ASSERT_TRUE(old.run) << old.error;
    EXPECT_EQ(old.run->events.size(), run.events.size());
}

TEST_F(GhostTest, TheMarkerStandsOnTheGroundAtTheBestDistanceOfAnUnfinishedLevel) {
    loadLevelAs(kLevel, kTrack);
    std::ifstream in(std::filesystem::path(CRATERRUN_TEST_DATA) / "scenes" / (std::string(kTrack) + ".json"));
    const auto json = nlohmann::json::parse(in);
    struct Case {
        const char* name;
        std::optional<game::LevelRecord> record;
        bool markerOn;
        bool shown;
    };
    const Case cases[] = {
        {"no attempt yet", std::nullopt, true, false},
        {"half way, on the hump", game::LevelRecord{0.3f, std::nullopt, 2, 0}, true, true},
        {"half way, switched off", game::LevelRecord{0.3f, std::nullopt, 2, 0}, false, false},
        {"no distance", game::LevelRecord{0.0f, std::nullopt, 1, 0}, true, false},
        {"finished", game::LevelRecord{1.0f, 40.0f, 3, 1}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::LevelRecords records;
        if (c.record) records.levels[kLevel] = *c.record;
        records.store(runtime->prefs());
        game::setTrackAid(runtime->prefs(), game::TrackAid::BestMarker, c.markerOn);
        ASSERT_TRUE(runtime->loadScene(kLevel));
        frames(1);
        const cr::WorldDecal* marker = level().bestMarker();
        EXPECT_EQ(marker != nullptr, c.shown);
        EXPECT_EQ(decals().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(level().ghost(), nullptr);
        if (!marker) continue;
        const float x = level().startX() + c.record->bestProgress * (level().fullBarX() - level().startX());
        EXPECT_NEAR(marker->position.x, x, 1e-4);
        EXPECT_NEAR(marker->position.y, groundAt(json, x), 1e-4);
        EXPECT_GT(marker->position.y, 0.1f) << "the fixture puts it on the hump's slope";
        EXPECT_EQ(marker->sprite.name, game::kBestMarkerSprite);
        EXPECT_EQ(marker->pivot.y, 0.0f) << "standing on its foot";
    }
}

// A sample is kept in whole units, each the nearest, halves away from zero (as std::llround rounds), so a
// track recorded before reads and replays the same.
TEST(PoseTrack, ASampleIsKeptInTheNearestWholeUnitsHalvesAwayFromZero) {
    const struct {
        float degrees;
        float kept;
    } halves[] = {{0.25f, 0.3f}, {-0.25f, -0.3f}, {0.75f, 0.8f}, {-0.75f, -0.8f}, {0.04f, 0.0f}, {-0.04f, 0.0f}};
    for (const auto& h : halves) {
        game::PoseTrack track(0);
        track.add(0, {0, 0, h.degrees, {}});
        EXPECT_FLOAT_EQ(track.poseAt(0).rotation, h.kept) << h.degrees;
    }
    game::PoseTrack sweep(1);
    std::vector<game::CarPose> poses;
    for (int k = -3000; k <= 3000; ++k) {
        const float v = static_cast<float>(k) * 0.0137f;
        poses.push_back({v, -v, v * 7.3f, {v * 1000.0f}});
        sweep.add(k * 0.01, poses.back());
    }
    auto reference = [](float v, double units) { return static_cast<float>(std::llround(static_cast<double>(v) * units) / units); };
    for (size_t i = 0; i < poses.size(); ++i) {
        const game::CarPose kept = sweep.poseAt(i);
        ASSERT_EQ(kept.x, reference(poses[i].x, 1000)) << i;
        ASSERT_EQ(kept.y, reference(poses[i].y, 1000)) << i;
        ASSERT_EQ(kept.rotation, reference(poses[i].rotation, 10)) << i;
        ASSERT_EQ(kept.wheels[0], reference(poses[i].wheels[0], 10)) << i;
    }
}

TEST(PoseTrack, ReadsBackToTheBitAndInterpolatesTurnsTheShortWayOnTheDial) {
    game::PoseTrack track(1);
    track.add(0.0, {1.0f, 2.0f, 350.0f, {0.0f}});
    track.add(0.2, {3.0f, 2.5f, 370.0f, {-720.0f}});  // turns unwrapped: on past 360, two turns back
    track.add(0.4, {3.0f, 2.5f, 370.0f, {-720.0f}});
    const std::string bytes = track.encode();
    EXPECT_LE(bytes.size(), 2 + 3 * 10u) << "ten bytes a sample at most, here";
    const auto back = game::PoseTrack::decode(bytes);
    ASSERT_TRUE(back.track) << back.error;
    EXPECT_EQ(*back.track, track);
    EXPECT_EQ(back.track->encode(), bytes);
    const game::CarPose mid = track.at(0.1);
    EXPECT_NEAR(mid.x, 2.0f, 1e-5);
    EXPECT_NEAR(mid.y, 2.25f, 1e-5);
    EXPECT_NEAR(mid.rotation, 0.0f, 1e-3) << "350 to 370 passes 360, not 180";
    EXPECT_NEAR(mid.wheels[0], 0.0f, 1e-3) << "a turn back: -360, which is 0 on the dial";
    EXPECT_NEAR(track.at(-5).x, 1.0f, 1e-6) << "before the first sample: the first";
    EXPECT_NEAR(track.at(99).x, 3.0f, 1e-6) << "after the last: the last";
    for (size_t n = 0; n < bytes.size(); ++n) {
        const auto cut = game::PoseTrack::decode(bytes.substr(0, n));
        EXPECT_FALSE(cut.track) << n;
        EXPECT_FALSE(cut.error.empty());
    }
    EXPECT_FALSE(game::PoseTrack::decode(bytes + "x").track);
}

}  // namespace
}  // namespace crtest
