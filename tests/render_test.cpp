// The demo scene as a player would see it: a headless shot through the game binary is a real picture
// (many colours, no single flat one), and the labels show up where the layout puts them — their text
// colour is there, and goes when the texts are emptied.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/object.h"
#include "platform/render/color_codec.h"
#include "platform/render/offscreen.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "support/demo_drawn_at_once.h"
#include "support/run_binary.h"
#include "support/test_assets.h"
#include "support/test_runtime.h"

namespace {

struct Label {
    const char* path;  // the object with the Text
};
const Label kLabels[] = {{"/Canvas/Hello_ru"}, {"/Canvas/Hello_en"}, {"/Canvas/Button/Label"}, {"/Canvas/Panel/Title_ru"}};

// Shot pixels (1280 × 720) of a canvas rectangle (1920 × 1080).
struct PixelRect {
    int x0, y0, x1, y1;
};
PixelRect toShot(const cr::UiRect& r) {
    const float k = 1280.0f / cr::kCanvasWidth;
    return {std::max(0, static_cast<int>(r.x * k)), std::max(0, static_cast<int>(r.y * k)),
            std::min(1280, static_cast<int>(std::ceil((r.x + r.w) * k))),
            std::min(720, static_cast<int>(std::ceil((r.y + r.h) * k)))};
}

int pixelsNear(const cr::Picture& p, const PixelRect& r, cr::Color c, int tolerance) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const auto px = p.at(x, y);
            n += std::abs(px.r - c.r) <= tolerance && std::abs(px.g - c.g) <= tolerance && std::abs(px.b - c.b) <= tolerance;
        }
    return n;
}

class DemoShot : public ::testing::Test {
protected:
    void SetUp() override {
        // Where the layout puts each label, and its colour, from the scene itself.
        const auto assets = crtest::assetsWithTestScenes(dir_.path());
        auto config = crtest::testConfig(dir_.path() / "layout");
        config.assetDir = assets;
        auto runtime = crtest::makeRuntime(config);
        ASSERT_TRUE(runtime->loadScene("Demo")) << runtime->log().lines().back();
        runtime->frame(1.0 / 60);
        for (const Label& l : kLabels) {
            cr::GameObject* o = runtime->activeScene()->findPath(l.path, nullptr);
            ASSERT_NE(o, nullptr) << l.path;
            auto* text = o->getComponent<cr::Text>();
            ASSERT_NE(text, nullptr) << l.path;
            ASSERT_FALSE(text->text.empty()) << l.path;
            rects_.push_back(toShot(cr::frameOf(*o).canvasRect()));
            colours_.push_back(text->color);
        }
        // Frame 0 as it starts; frame 1 with the labels emptied.
        std::string script = "0 shot " + (dir_.path() / "full.png").string() + "\n";
        for (const Label& l : kLabels) script += std::string("0 set ") + l.path + "/Text.text \"\"\n";
        script += "1 shot " + (dir_.path() / "blank.png").string() + "\n";
        crtest::writeFile(dir_.path() / "script.txt", script);
        const crtest::BinaryRun run =
            crtest::runGameOn(assets, {"--headless", "--scene", "Demo", "--frames", "2", "--data-dir",
                                       (dir_.path() / "data").string(), "--script", (dir_.path() / "script.txt").string()});
        ASSERT_EQ(run.status, 0) << run.output;
        std::string error;
        full_ = cr::readPng(dir_.path() / "full.png", error);
        ASSERT_EQ(full_.width, 1280) << error;
        ASSERT_EQ(full_.height, 720);
        blank_ = cr::readPng(dir_.path() / "blank.png", error);
        ASSERT_EQ(blank_.width, 1280) << error;
    }

    crtest::TempDir dir_;
    std::vector<PixelRect> rects_;
    std::vector<cr::Color> colours_;
    cr::Picture full_, blank_;
};

TEST_F(DemoShot, IsARealPictureNotOneFlatColour) {
    std::unordered_map<uint32_t, int> counts;
    for (int y = 0; y < full_.height; ++y)
        for (int x = 0; x < full_.width; ++x) {
            const auto p = full_.at(x, y);
            ++counts[(p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3)];  // 5 bits a channel
        }
    int largest = 0;
    for (auto& [colour, n] : counts) largest = std::max(largest, n);
    EXPECT_GT(counts.size(), 500u);
    EXPECT_LT(largest, full_.width * full_.height / 4) << "a quarter of the frame is one colour";
    // Opaque all over: the letterbox and the camera's background leave no holes.
    for (int y = 0; y < full_.height; y += 37)
        for (int x = 0; x < full_.width; x += 41) ASSERT_EQ(full_.at(x, y).a, 255) << x << "," << y;
}

TEST_F(DemoShot, LabelsShowTheirTextColourWhereTheLayoutPutsThem) {
    for (size_t i = 0; i < rects_.size(); ++i) {
        SCOPED_TRACE(kLabels[i].path);
        const PixelRect& r = rects_[i];
        const int area = (r.x1 - r.x0) * (r.y1 - r.y0);
        ASSERT_GT(area, 500);
        const int withText = pixelsNear(full_, r, colours_[i], 40);
        const int without = pixelsNear(blank_, r, colours_[i], 40);
        EXPECT_GT(withText, area / 33) << "too few pixels of " << cr::hexColor(colours_[i]);
        EXPECT_LT(without * 4, withText) << "the colour is there without the text too";
    }
}

class TextBudget : public crtest::DemoDrawnAtOnce {};
class PreparedScene : public crtest::DemoDrawnAtOnce {};

// A screen full of new text lines within a tiny per-frame budget: each frame renders one more line and
// says it is not complete; once every line has come the picture is the one drawn with no budget at all.
TEST_F(TextBudget, NewLinesComeOverFramesAndEndInTheSamePicture) {

    cr::OffscreenRenderer spread(*runtime, 1280, 720);
    spread.setTextBudget(1e-9);  // spent by the first new line of every frame
    int frames = 0;
    do {
        spread.render(runtime->activeScene());
        ++frames;
    } while (!spread.lastFrameComplete() && frames < 100);
    ASSERT_TRUE(spread.lastFrameComplete()) << "text never finished";
    EXPECT_GE(frames, static_cast<int>(std::size(kLabels)));  // at least one frame per label's line
    EXPECT_TRUE(spread.picture().rgba == atOnce->picture().rgba) << "the finished frame differs from one drawn at once";
}

// A scene asked for without drawing (as the window does while a new scene replaces one on screen): the
// picture stays as it was until the sprites and lines have all come in the background, and then one frame
// draws it whole, the same picture as one drawn with everything at once.
TEST_F(PreparedScene, DrawsNothingUntilWholeThenComesInOneFrame) {

    cr::OffscreenRenderer held(*runtime, 1280, 720);
    held.setRasterWorkers(2);
    held.setTextBudget(1e-9);  // one new line a frame
    held.render(nullptr);      // what was on screen before: black
    const cr::Picture before = held.picture();
    int frames = 0;
    for (; frames < 2000; ++frames) {
        held.prepare(runtime->activeScene());
        ASSERT_TRUE(held.picture().rgba == before.rgba) << "frame " << frames << " drew something";
        if (held.lastFrameComplete()) break;
        SDL_Delay(1);
    }
    ASSERT_TRUE(held.lastFrameComplete()) << "the scene never came in";
    EXPECT_GT(frames, 0) << "the rasters and lines came in the background, not at once";
    held.render(runtime->activeScene());
    EXPECT_TRUE(held.lastFrameComplete());
    EXPECT_TRUE(held.picture().rgba == atOnce->picture().rgba) << "the first drawn frame is not the whole picture";
}

}  // namespace
