// When the window draws a new scene (platform/window/scene_hold.h), frame by frame: the first scene's first
// frame at once, then asked for unseen until it is whole, drawn in the frame it comes in whole when there is
// time; a scene that replaces another drawn the frame after; never held past its time; frames faster only
// while the first scene comes in unseen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/scene_hold.h"

namespace {

using Clock = cr::SceneHold::Clock;

struct Frame {
    int scene;            // 0: none
    double at;            // seconds since the run began
    bool exposed = false;  // the window's pixels were lost
    bool complete = false;  // asked, the scene could be drawn whole
    double took = 0.001;    // seconds the frame took by the end of its asking
};

// What each frame did: "D" drew, "A" only asked, "AD" asked and then drew; with "!" when the drawn frame
// was due (the held scene had come in or its time had run out); and the frame rate paced for the next frame.
struct Outcome {
    std::string steps;
    std::vector<int> rates;
};

Outcome run(const std::vector<Frame>& frames) {
    static const int scenes[4] = {};
    cr::SceneHold hold;
    const Clock::time_point start{};
    Outcome out;
    for (const Frame& f : frames) {
        const void* scene = f.scene ? &scenes[f.scene] : nullptr;
        const auto now = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(f.at));
        std::string step;
        bool draw = true;
        if (hold.asksOnly(scene, f.exposed, now)) {
            step = "A";
            draw = hold.askedOnly(f.complete, f.took);
        }
        if (draw) {
            step += hold.due() ? "D!" : "D";
            hold.drawn();
        }
        out.steps += (out.steps.empty() ? "" : " ") + step;
        out.rates.push_back(hold.frameRate(60));
    }
    return out;
}

TEST(SceneHold, DecidesFrameByFrameWhenANewSceneIsDrawn) {
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        const char* steps;
    };
    const Case cases[] = {
        {"the first scene: drawn at once, asked for until whole, drawn in the frame it comes in whole",
         {{1, 0.0}, {1, 0.017}, {1, 0.021, false, true}, {1, 0.025}},
         "D A AD! D"},
        {"the first scene, whole in a frame with no time left for drawing, is drawn in the next",
         {{1, 0.0}, {1, 0.017, false, true, 0.006}, {1, 0.021}, {1, 0.025}},
         "D A D! D"},
        {"a window exposed does not end the first scene's wait",
         {{1, 0.0}, {1, 0.017, true}, {1, 0.021, true, true}},
         "D A AD!"},
        {"the first scene is held for its time at most",
         {{1, 0.0}, {1, 0.2}, {1, 0.39}, {1, 0.41}, {1, 0.43}},
         "D A A D! D"},
        {"a scene that replaces another is asked for until whole and drawn the frame after",
         {{1, 0.0}, {1, 0.01, false, true}, {2, 1.0}, {2, 1.017, false, true}, {2, 1.034}, {2, 1.05}},
         "D AD! A A D! D"},
        {"a window exposed ends a replacing scene's wait at once",
         {{1, 0.0}, {1, 0.01, false, true}, {2, 1.0}, {2, 1.017, true}, {2, 1.034}},
         "D AD! A D! D"},
        {"a replacing scene is held for its time at most",
         {{1, 0.0}, {1, 0.01, false, true}, {2, 1.0}, {2, 1.39}, {2, 1.41}},
         "D AD! A A D!"},
        {"no scene is never held",
         {{0, 0.0}, {0, 0.017}, {1, 0.034}, {1, 0.05, false, true}},
         "D D A AD!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.frames).steps, c.steps);
    }
}

TEST(SceneHold, FramesComeFasterOnlyWhileTheFirstSceneComesInUnseen) {
    // After the first picture, while held: fast; whole: back to the game's rate; a later switch: the game's.
    const Outcome out = run({{1, 0.0}, {1, 0.004}, {1, 0.008, false, true, 0.006}, {1, 0.012}, {2, 1.0}, {2, 1.017, false, true}});
    EXPECT_EQ(out.steps, "D A A D! A A");
    EXPECT_EQ(out.rates, (std::vector<int>{cr::SceneHold::kFirstSceneFrameRate, cr::SceneHold::kFirstSceneFrameRate, 60,
                                           60, 60, 60}));
}

TEST(SceneHold, TheFirstSceneHasMoreTimeForCopiesThanAReplacingOne) {
    cr::SceneHold hold;
    static const int first = 0, second = 0;
    const Clock::time_point t{};
    EXPECT_FALSE(hold.asksOnly(&first, false, t));
    hold.drawn();
    ASSERT_TRUE(hold.asksOnly(&first, false, t + std::chrono::milliseconds(5)));
    EXPECT_EQ(hold.uploadSeconds(), cr::SceneHold::kFirstSceneUploadSeconds);
    EXPECT_TRUE(hold.askedOnly(true, 0.001));
    hold.drawn();
    ASSERT_TRUE(hold.asksOnly(&second, false, t + std::chrono::seconds(1)));
    EXPECT_EQ(hold.uploadSeconds(), cr::SceneHold::kUploadSeconds);
    EXPECT_GT(cr::SceneHold::kFirstSceneUploadSeconds, cr::SceneHold::kUploadSeconds);
}

}  // namespace
