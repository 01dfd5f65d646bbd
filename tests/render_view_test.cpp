// The world on screen: the camera's mapping, letterboxing, raster sizes, and off-screen frames of small
// scenes checked pixel by pixel (where a sprite lands, flips, turns, pivots, draw order, tint, masks).
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/object.h"
#include "platform/render/camera_view.h"
#include "platform/render/offscreen.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/raster_size.h"
#include "platform/render/row_cover.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "support/test_runtime.h"

namespace {

using nlohmann::json;

TEST(CameraView, MapsWorldPointsOntoTheViewportAndBack) {
    const cr::CameraView view{{10, 2}, 5, {0, 0, 1280, 720}};  // 72 pixels a metre
    struct Case {
        cr::Vec2 world, screen;
    };
    const float halfWidth = 5 * 1280.0f / 720;
    for (const Case& c : {Case{{10, 2}, {640, 360}}, Case{{12, 3}, {784, 288}},
                          Case{{10 - halfWidth, 7}, {0, 0}}, Case{{10 + halfWidth, -3}, {1280, 720}}}) {
        const cr::Vec2 s = view.worldToScreen(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.world.x << "," << c.world.y;
        const cr::Vec2 back = view.screenToWorld(s);
        EXPECT_NEAR(back.x, c.world.x, 1e-4);
        EXPECT_NEAR(back.y, c.world.y, 1e-4);
    }
    EXPECT_TRUE(view.sees({10 + halfWidth + 0.4f, 2}, 0.5f));
    EXPECT_FALSE(view.sees({10 + halfWidth + 0.6f, 2}, 0.5f));
    EXPECT_FALSE(view.sees({10, -3.6f}, 0.5f));
}

TEST(CameraView, LetterboxKeepsSixteenByNineInAnyWindow) {
    struct Case {
        float w, h;
        cr::UiRect expected;
    };
    for (const Case& c : {Case{1920, 1080, {0, 0, 1920, 1080}}, Case{2560, 1080, {320, 0, 1920, 1080}},
                          Case{1000, 1000, {0, 218.75f, 1000, 562.5f}}, Case{3840, 2160, {0, 0, 3840, 2160}}}) {
        const cr::UiRect r = cr::letterbox(c.w, c.h);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(r.w, c.expected.w, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(r.h, c.expected.h, 1e-3) << c.w << "x" << c.h;
    }
    // A click in the middle of a pillarboxed window is the middle of the canvas; one in a bar is outside it.
    const cr::UiRect wide = cr::letterbox(2560, 1080);
    const cr::Vec2 middle = cr::pixelsToCanvas({1280, 540}, wide);
    EXPECT_FLOAT_EQ(middle.x, 960);
    EXPECT_FLOAT_EQ(middle.y, 540);
    EXPECT_LT(cr::pixelsToCanvas({100, 540}, wide).x, 0);
    // High-DPI: twice the pixels map onto the same canvas.
    const cr::Vec2 retina = cr::pixelsToCanvas({960 * 2, 270 * 2}, cr::letterbox(3840, 2160));
    EXPECT_FLOAT_EQ(retina.x, 960);
    EXPECT_FLOAT_EQ(retina.y, 270);
}

TEST(RasterSize, CoversTheDrawnSizeAndReusesNearbySizes) {
    struct Case {
        cr::Vec2 drawn, intrinsic;
    };
    for (const Case& c : {Case{{72, 72}, {100, 100}}, Case{{301.7f, 123.4f}, {220, 90}}, Case{{13, 59.6f}, {24, 110}},
                          Case{{1280, 720}, {1600, 900}}, Case{{3.2f, 3.2f}, {100, 100}}}) {
        const cr::RasterSize r = cr::rasterSizeFor(c.drawn, c.intrinsic);
        EXPECT_GE(static_cast<float>(r.w), c.drawn.x - 0.01f) << c.drawn.x << "x" << c.drawn.y;
        EXPECT_GE(static_cast<float>(r.h), c.drawn.y - 0.01f) << c.drawn.x << "x" << c.drawn.y;
        // Never much larger than needed: one 1/32-octave step at most (plus rounding up to whole pixels).
        const float over = std::max(r.w / c.drawn.x, r.h / c.drawn.y);
        EXPECT_LE(std::min(r.w / c.drawn.x, r.h / c.drawn.y), std::exp2(1.0f / 32) + 1.0f / c.drawn.x + 1.0f / c.drawn.y);
        EXPECT_LE(over, 1.5f);
    }
    // Stretched far out of its own shape, the raster stays within four times the drawn area.
    const cr::RasterSize thin = cr::rasterSizeFor({13, 500}, {24, 110});
    EXPECT_LE(thin.w * thin.h, 4 * 13 * 500 + 2 * (thin.w + thin.h));
    EXPECT_GE(thin.w, 13);
    // A camera zooming by less than a step keeps using the same raster.
    EXPECT_EQ(cr::rasterSizeFor({300, 300}, {100, 100}), cr::rasterSizeFor({301, 301}, {100, 100}));
    EXPECT_NE(cr::rasterSizeFor({300, 300}, {100, 100}), cr::rasterSizeFor({320, 320}, {100, 100}));
    // Nothing to draw, and huge sizes capped at the texture limit with the proportions kept.
    EXPECT_EQ(cr::rasterSizeFor({0.2f, 50}, {100, 100}), cr::RasterSize{});
    EXPECT_EQ(cr::rasterSizeFor({50, 50}, {0, 100}), cr::RasterSize{});
    const cr::RasterSize huge = cr::rasterSizeFor({20000, 5000}, {400, 100}, 4096);
    EXPECT_EQ(huge.w, 4096);
    EXPECT_EQ(huge.h, 1024);
}

// A scene of our own drawn off-screen at 1280 × 720 through a camera at (10, 2) with orthographicSize 5,
// which makes 72 pixels a metre: world (12, 3) is pixel (784, 288).
class WorldShot : public ::testing::Test {
protected:
    static constexpr cr::Picture::Pixel kBackground{20, 40, 60, 255};

    void SetUp() override {
        const auto assets = dir_.path() / "assets";
        // 100 × 100 units of white; 200 × 50 with a red left half and a blue right half.
        crtest::writeFile(assets / "sprites" / "white.svg",
                          R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
                          R"(<rect x="0" y="0" width="100" height="100" fill="#ffffff"/></svg>)");
        crtest::writeFile(assets / "sprites" / "halves.svg",
                          R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="50" viewBox="0 0 200 50">)"
                          R"(<rect x="0" y="0" width="100" height="50" fill="#ff0000"/>)"
                          R"(<rect x="100" y="0" width="100" height="50" fill="#0000ff"/></svg>)");
        assets_ = assets;
    }

    // Loads a scene of these objects below a camera object and draws one frame.
    void shoot(const std::vector<json>& objects, const json& camera = json::object()) {
        json cam = json::object();
        cam["type"] = "OrthoCamera";
        cam["orthographicSize"] = 5;
        cam["background"] = "#14283c";
        for (auto it = camera.begin(); it != camera.end(); ++it) cam[it.key()] = it.value();
        json cameraObject = json::object();
        cameraObject["name"] = "Main Camera";
        cameraObject["tag"] = "MainCamera";
        cameraObject["position"] = json::array({10, 2, -10});
        cameraObject["components"] = json::array({cam});
        json all = json::array({cameraObject});
        for (const auto& o : objects) all.push_back(o);
        crtest::writeFile(assets_ / "scenes" / "Shot.json", json{{"objects", all}}.dump());
        auto config = crtest::testConfig(dir_.path() / "data");
        config.assetDir = assets_;
        runtime_ = crtest::makeRuntime(config);
        // Thrown rather than asserted, so a refused scene fails the test instead of crashing it.
        if (!runtime_->loadScene("Shot")) throw std::runtime_error(runtime_->log().lines().back());
        runtime_->frame(1.0 / 60);
        draw();
    }
    void writeCameraSize(float size) {
        runtime_->activeScene()->find("Main Camera")->getComponent<cr::OrthoCamera>()->orthographicSize = size;
    }
    void draw() {
        auto& shot = cr::shotRenderer(*runtime_);
        ASSERT_TRUE(shot.ok());
        shot.render(runtime_->activeScene());
        picture_ = shot.picture();
        ASSERT_EQ(picture_.width, 1280);
        ASSERT_EQ(picture_.height, 720);
    }
    // The pixel at a world point.
    cr::Picture::Pixel at(float x, float y) const {
        const int px = static_cast<int>(std::lround(640 + (x - 10) * 72)), py = static_cast<int>(std::lround(360 - (y - 2) * 72));
        return picture_.at(px, py);
    }
    static std::string name(cr::Picture::Pixel p) {
        auto near = [&](int r, int g, int b) { return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40; };
        if (near(255, 0, 0)) return "red";
        if (near(0, 0, 255)) return "blue";
        if (near(255, 255, 255)) return "white";
        if (near(0, 255, 0)) return "green";
        if (near(kBackground.r, kBackground.g, kBackground.b)) return "background";
        return "other(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
    }
    static json sprite(const std::string& file, json extra = json::object()) {
        json c = json::object();
        c["type"] = "SpriteRenderer";
        c["sprite"] = file;
        for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
        return c;
    }
    static json object(const std::string& name, cr::Vec2 at, json components, json extra = json::object()) {
        json o = json::object();
        o["name"] = name;
        o["position"] = json::array({at.x, at.y});
        o["components"] = components.is_array() ? components : json::array({components});
        for (auto it = extra.begin(); it != extra.end(); ++it) o[it.key()] = it.value();
        return o;
    }

    crtest::TempDir dir_;
    std::filesystem::path assets_;
    std::unique_ptr<cr::Runtime> runtime_;
    cr::Picture picture_;
};

TEST_F(WorldShot, ASpriteLandsWhereTheCameraPutsItAtItsViewBoxSize) {
    shoot({object("Square", {12, 3}, {sprite("white.svg")})});
    // 100 units = 1 m = 72 pixels, centred on (12, 3).
    EXPECT_EQ(name(at(12, 3)), "white");
    EXPECT_EQ(name(at(12.45f, 3.45f)), "white");
    EXPECT_EQ(name(at(11.55f, 2.55f)), "white");
    EXPECT_EQ(name(at(12.56f, 3)), "background");
    EXPECT_EQ(name(at(12, 3.56f)), "background");
    EXPECT_EQ(name(at(10, 2)), "background");
    // Drawn pixel for pixel: the edges are sharp, with no blended column between white and background.
    const auto inside = picture_.at(748, 288), outside = picture_.at(747, 288);
    EXPECT_EQ(inside.r + inside.g + inside.b, 3 * 255);
    EXPECT_EQ(outside.r, kBackground.r);
    EXPECT_EQ(outside.b, kBackground.b);
    auto* square = runtime_->activeScene()->find("Square")->getComponent<cr::SpriteRenderer>();
    EXPECT_FLOAT_EQ(square->boundsSize().x, 1);
    square->object().setLocalScale({3, 2});
    square->object().setLocalRotation(90);
    EXPECT_NEAR(square->boundsSize().x, 2, 1e-5);
    EXPECT_NEAR(square->boundsSize().y, 3, 1e-5);
}

TEST_F(WorldShot, FlipsRotationsScalesAndPivotsMoveTheHalvesWhereExpected) {
    // halves.svg is 2 × 0.5 m: red on the left, blue on the right. Each case puts one at (10, 2) and
    // reads the pixels 0.6 m either side of the object's position (and above/below for turns).
    struct Case {
        const char* what;
        json sprite;
        json object;
        cr::Vec2 probeA, probeB;
        const char *colourA, *colourB;
    };
    const Case cases[] = {
        {"plain", {}, {}, {9.4f, 2}, {10.6f, 2}, "red", "blue"},
        {"flipX", {{"flipX", true}}, {}, {9.4f, 2}, {10.6f, 2}, "blue", "red"},
        {"negative x scale", {}, {{"scale", {-1, 1}}}, {9.4f, 2}, {10.6f, 2}, "blue", "red"},
        {"turned 90 degrees counter-clockwise", {}, {{"rotation", 90}}, {10, 2.6f}, {10, 1.4f}, "blue", "red"},
        {"turned 180 degrees", {}, {{"rotation", 180}}, {9.4f, 2}, {10.6f, 2}, "blue", "red"},
        {"pivot at the left end", {{"pivot", {0, 0.5}}}, {}, {9.4f, 2}, {10.6f, 2}, "background", "red"},
        {"pivot at the left end, flipped", {{"pivot", {0, 0.5}}, {"flipX", true}}, {}, {9.4f, 2}, {8.6f, 2}, "red",
         "blue"},
        {"pivot at the bottom", {{"pivot", {0.5, 0}}}, {}, {9.4f, 2.2f}, {10.6f, 1.8f}, "red", "background"},
        {"stretched by its size", {{"size", {4, 1}}}, {}, {8.2f, 2.4f}, {11.8f, 1.6f}, "red", "blue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shoot({object("Halves", {10, 2}, {sprite("halves.svg", c.sprite)}, c.object)});
        EXPECT_EQ(name(at(c.probeA.x, c.probeA.y)), c.colourA);
        EXPECT_EQ(name(at(c.probeB.x, c.probeB.y)), c.colourB);
    }
}

TEST_F(WorldShot, OrderTintMasksAndSwitchingOffDecideWhatShows) {
    struct Case {
        const char* what;
        json top, bottom;  // two squares at the same place; `top` is listed first
        json camera;
        const char* expected;
    };
    const json green = {{"color", "#00ff00"}};
    const Case cases[] = {
        {"equal order: the later one is on top", {{"color", "#ff0000"}}, {{"color", "#0000ff"}}, {}, "blue"},
        {"higher order wins", {{"color", "#ff0000"}, {"order", 2}}, {{"color", "#0000ff"}}, {}, "red"},
        {"a tint multiplies the white", green, {{"order", -1}}, {}, "green"},
        {"switched off", {{"color", "#ff0000"}, {"order", 2}}, {{"color", "#0000ff"}}, {}, "blue"},
        {"culled by the camera's mask", {{"color", "#ff0000"}, {"order", 2}, {"renderingLayerMask", 100}},
         {{"color", "#0000ff"}, {"renderingLayerMask", 1}}, {{"cullingMask", 1}}, "blue"},
        {"drawn when a bit is shared", {{"color", "#ff0000"}, {"order", 2}, {"renderingLayerMask", 100}},
         {{"color", "#0000ff"}}, {{"cullingMask", 4}}, "red"},
        {"transparent tint", {{"color", "#ff000000"}, {"order", 2}}, {{"color", "#0000ff"}}, {}, "blue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shoot({object("A", {12, 3}, {sprite("white.svg", c.top)}), object("B", {12, 3}, {sprite("white.svg", c.bottom)})},
              c.camera);
        if (std::string(c.what) == "switched off") {
            runtime_->activeScene()->find("A")->getComponent<cr::SpriteRenderer>()->setEnabled(false);
            draw();
        }
        EXPECT_EQ(name(at(12, 3)), c.expected);
    }
    // A hidden object draws nothing, and shows again when shown.
    shoot({object("A", {12, 3}, {sprite("white.svg")})});
    cr::GameObject* a = runtime_->activeScene()->find("A");
    a->setActive(false);
    draw();
    EXPECT_EQ(name(at(12, 3)), "background");
    a->setActive(true);
    draw();
    EXPECT_EQ(name(at(12, 3)), "white");
}

TEST_F(WorldShot, ATerrainFillsEarthUnderItsChainWithGrassOnTopAndSpritesOverIt) {
    json chain = {{"type", "EdgeChainCollider"}};
    chain["points"] = json::parse("[[0, 0], [8, 0], [15, 1]]");
    json terrain = {{"type", "TerrainRenderer"}, {"earth", "#7a3a10"}, {"grass", "#20c020"}};
    shoot({object("Land", {0, 0}, json::array({chain, terrain})), object("Square", {5, -1}, {sprite("white.svg")})});
    // The grass darkens towards its lower edge and the soil under it, so colours are matched loosely.
    auto near = [](cr::Picture::Pixel p, int r, int g, int b) {
        return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
    };
    EXPECT_TRUE(near(at(10, -1.5f), 0x7a, 0x3a, 0x10)) << name(at(10, -1.5f));   // earth under the surface
    EXPECT_TRUE(near(at(3, -0.15f), 0x20, 0xc0, 0x20)) << name(at(3, -0.15f));   // the grass band
    EXPECT_TRUE(near(at(11.5f, 0.35f), 0x20, 0xc0, 0x20)) << name(at(11.5f, 0.35f));  // grass on the slope
    EXPECT_EQ(name(at(3, 0.1f)), "background");                                   // sky above it
    EXPECT_EQ(name(at(11.5f, 0.7f)), "background");
    EXPECT_EQ(name(at(17, -1.5f)), "background");                                 // past the chain's end
    EXPECT_EQ(name(at(5, -1)), "white");                                          // sprites draw over terrain
    // The soil just under the grass is darker than the earth below it.
    EXPECT_LT(at(10, -0.5f).r, at(10, -2.5f).r);
}

TEST_F(WorldShot, TheCameraFollowsItsObjectAndItsSize) {
    shoot({object("Square", {12, 3}, {sprite("white.svg")})});
    // Move the camera 2 m right and 1 m up: the square is now in the middle of the frame.
    runtime_->activeScene()->find("Main Camera")->setPosition({12, 3, -10});
    draw();
    EXPECT_EQ(name(picture_.at(640, 360)), "white");
    EXPECT_EQ(name(picture_.at(640 + 40, 360)), "background");
    // Half the orthographic size: twice the pixels a metre, so 0.5 m off the centre is still white.
    writeCameraSize(2.5f);
    draw();
    EXPECT_EQ(name(picture_.at(640 + 66, 360)), "white");
    EXPECT_EQ(name(picture_.at(640 + 76, 360)), "background");
}

TEST_F(WorldShot, SpritesAreRasterisedOnceAtTheirSizeAndAZoomSharesFewSteps) {
    shoot({object("Square", {12, 3}, {sprite("white.svg")}), object("Halves", {9, 1}, {sprite("halves.svg")})});
    auto& shot = cr::shotRenderer(*runtime_);
    const long cold = shot.rasterisations();
    EXPECT_EQ(cold, 2);
    draw();
    draw();
    EXPECT_EQ(shot.rasterisations(), cold);  // warm: nothing new
    // A zoom of 1 % a frame for 20 frames (0.29 octave): sizes on the move share 1/32-octave steps, so
    // each sprite needs about ten rasters, not one a frame.
    float size = 5;
    for (int i = 0; i < 20; ++i) {
        writeCameraSize(size /= 1.01f);
        draw();
    }
    const long zoomed = shot.rasterisations() - cold;
    EXPECT_GE(zoomed, 2 * 8);
    EXPECT_LE(zoomed, 2 * 11);
    // Once the camera holds still, each sprite gets at most one more raster, of exactly its new size (none
    // when the last step happens to be that size), and then nothing more.
    for (int i = 0; i < 4; ++i) draw();
    const long settled = shot.rasterisations();
    EXPECT_LE(settled - cold - zoomed, 2);
    for (int i = 0; i < 5; ++i) draw();
    EXPECT_EQ(shot.rasterisations(), settled);
}

TEST_F(WorldShot, ABrokenSpriteFileIsLoggedOnceAndDrawsNothing) {
    crtest::writeFile(assets_ / "sprites" / "broken.svg", "<svg this is not a picture");
    shoot({object("Broken", {12, 3}, {sprite("broken.svg")}), object("Square", {10, 2}, {sprite("white.svg")})});
    draw();
    EXPECT_EQ(name(at(12, 3)), "background");
    EXPECT_EQ(name(at(10, 2)), "white");
    int lines = 0;
    for (const auto& l : runtime_->log().lines()) lines += l.find("broken.svg") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(WorldShot, BackgroundRastersShowNothingUntilReadyThenTheSamePicture) {
    crtest::writeFile(assets_ / "sprites" / "broken.svg", "<svg this is not a picture");
    shoot({object("Square", {12, 3}, {sprite("white.svg")}), object("Halves", {9, 1}, {sprite("halves.svg")}),
           object("Broken", {8, 3}, {sprite("broken.svg")})});
    const cr::Picture atOnce = picture_;
    const size_t linesBefore = runtime_->log().lines().size();
    cr::OffscreenRenderer later(*runtime_, 1280, 720);
    ASSERT_TRUE(later.ok());
    later.setRasterWorkers(2);
    later.render(runtime_->activeScene());
    // The first frame hands the rasters out and draws none of them.
    EXPECT_FALSE(later.lastFrameComplete());
    picture_ = later.picture();
    EXPECT_EQ(name(at(12, 3)), "background");
    int frames = 1;
    for (; !later.lastFrameComplete() && frames < 400; ++frames) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        later.render(runtime_->activeScene());
    }
    ASSERT_TRUE(later.lastFrameComplete()) << "rasters never arrived";
    EXPECT_EQ(later.rasterisations(), 2);
    picture_ = later.picture();
    EXPECT_EQ(name(at(12, 3)), "white");
    EXPECT_TRUE(picture_.rgba == atOnce.rgba) << "the finished frame differs from one rasterised at once";
    // The broken file was logged once for the run; the frames that asked for it again add nothing.
    int broken = 0;
    for (size_t i = linesBefore; i < runtime_->log().lines().size(); ++i)
        broken += runtime_->log().lines()[i].find("broken.svg") != std::string::npos;
    EXPECT_EQ(broken, 0);
}

}  // namespace

namespace {

TEST(RowCover, MergesRowsAndListsWhatIsLeftUncovered) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> covered;
        int y0, y1;
        std::vector<std::pair<int, int>> uncovered;
        bool all;
    };
    const Case cases[] = {
        {"nothing covered", {}, 0, 720, {{0, 720}}, false},
        {"one band in the middle", {{100, 200}}, 0, 720, {{0, 100}, {200, 720}}, false},
        {"bands that touch merge", {{100, 200}, {200, 300}}, 0, 720, {{0, 100}, {300, 720}}, false},
        {"overlapping bands, given out of order", {{250, 400}, {100, 300}}, 0, 720, {{0, 100}, {400, 720}}, false},
        {"a band over the whole range", {{-10, 800}}, 0, 720, {}, true},
        {"bands outside the range", {{-50, -10}, {730, 800}}, 0, 720, {{0, 720}}, false},
        {"a range inside a gap", {{0, 100}, {300, 720}}, 150, 250, {{150, 250}}, false},
        {"empty bands count for nothing", {{300, 300}, {500, 400}}, 0, 720, {{0, 720}}, false},
        {"two bands make the whole", {{0, 400}, {350, 720}}, 0, 720, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cr::RowCover cover;
        for (auto [a, b] : c.covered) cover.add(a, b);
        std::vector<std::pair<int, int>> left;
        cover.eachUncovered(c.y0, c.y1, [&](int a, int b) { left.emplace_back(a, b); });
        EXPECT_EQ(left, c.uncovered);
        EXPECT_EQ(cover.covers(c.y0, c.y1), c.all);
    }
}

}  // namespace

TEST_F(WorldShot, WhatOpaqueBackdropsCoverIsNotDrawnAndThePictureStaysTheSame) {
    // A green sky over the whole view, a red ridge 30 m wide across it (wider than the view) whose lower
    // part is wholly opaque, and a blue square under both.
    // 128 × 72 drawn 20 × 11.25 m: 1440 × 810 pixels, a size the loader makes exactly.
    crtest::writeFile(assets_ / "sprites" / "sky.svg",
                      R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="72" viewBox="0 0 128 72">)"
                      R"(<rect x="0" y="0" width="128" height="72" fill="#00ff00"/></svg>)");
    crtest::writeFile(assets_ / "sprites" / "ridge.svg",
                      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="100" viewBox="0 0 1000 100">)"
                      R"(<polygon points="0,40 250,20 500,45 750,15 1000,40 1000,100 0,100" fill="#ff0000"/></svg>)");
    auto scene = [&](int alpha) {
        char tint[16];
        std::snprintf(tint, sizeof tint, "#ffffff%02x", alpha);
        return std::vector<json>{
            object("Hidden", {10, -1}, {sprite("white.svg", {{"order", -20}, {"color", "#0000ff"}})}),
            object("Sky", {10, 2}, {sprite("sky.svg", {{"order", -10}, {"size", {20, 11.25}}, {"color", tint}})}),
            object("Ridge", {10, 0}, {sprite("ridge.svg", {{"order", -5}, {"size", {30, 3}}, {"color", tint}})})};
    };
    shoot(scene(255));
    const cr::FrameStats covered = cr::shotRenderer(*runtime_).lastFrame();
    const cr::Picture picture = picture_;
    EXPECT_EQ(covered.backgroundSkipped, 1);
    EXPECT_GT(covered.partsSkipped, 0);  // the ridge's edge columns beyond the view
    EXPECT_EQ(name(at(10, -1)), "red");  // the ridge's solid part, over the square and the sky
    EXPECT_EQ(name(at(10, -2)), "green");  // the sky below the ridge
    EXPECT_EQ(name(at(10, 3)), "green");   // and above it
    // The same scene with the sky and the ridge a shade short of opaque covers nothing, so everything is
    // drawn, each part whole: the pictures match to within that shade (the square shows through by 1/255).
    shoot(scene(254));
    EXPECT_EQ(cr::shotRenderer(*runtime_).lastFrame().backgroundSkipped, 0);
    ASSERT_EQ(picture_.rgba.size(), picture.rgba.size());
    int differing = 0;
    for (size_t i = 0; i < picture.rgba.size(); ++i) differing += std::abs(picture.rgba[i] - picture_.rgba[i]) > 2;
    EXPECT_EQ(differing, 0);
}

TEST_F(WorldShot, ASpriteDrawnOutOfItsProportionsIsRasterisedAtTheDrawnSizeAndCopiedPixelForPixel) {
    // halves.svg is 4:1; drawn 4 × 2 m it is 288 × 144 pixels from (496, 288), red left of x = 640.
    shoot({object("Halves", {10, 2}, {sprite("halves.svg", {{"size", {4, 2}}})})});
    EXPECT_EQ(cr::shotRenderer(*runtime_).spriteBytes(), 288u * 144u * 4u);  // not 576 × 144, squeezed
    struct Probe {
        int x, y;
        cr::Picture::Pixel colour;
    };
    const cr::Picture::Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, bg = kBackground;
    // Whole pixels on both sides of every edge: nothing blurred by a stretch.
    for (const Probe& p : {Probe{495, 360, bg}, Probe{496, 360, red}, Probe{639, 360, red}, Probe{640, 360, blue},
                           Probe{783, 360, blue}, Probe{784, 360, bg}, Probe{600, 287, bg}, Probe{600, 288, red},
                           Probe{700, 431, blue}, Probe{700, 432, bg}}) {
        const cr::Picture::Pixel got = picture_.at(p.x, p.y);
        EXPECT_EQ(std::tie(got.r, got.g, got.b), std::tie(p.colour.r, p.colour.g, p.colour.b)) << p.x << "," << p.y;
    }
}

TEST_F(WorldShot, WhatOpaqueEarthCoversIsNotDrawnAndThePictureStaysTheSame) {
    // A backdrop over the whole view and, in front of it, a terrain whose earth fills the view's lower part.
    // 128 × 72 drawn 20 × 11.25 m: 1440 × 810 pixels, a size the loader makes exactly.
    crtest::writeFile(assets_ / "sprites" / "sky.svg",
                      R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="72" viewBox="0 0 128 72">)"
                      R"(<rect x="0" y="0" width="128" height="72" fill="#00ff00"/></svg>)");
    auto scene = [&](const char* earth) {
        json chain = {{"type", "EdgeChainCollider"}};
        chain["points"] = json::parse("[[-10, 0], [10, 0.5], [30, 0]]");
        json terrain = {{"type", "TerrainRenderer"}, {"earth", earth}, {"grass", "#20c020"}, {"order", 0}};
        // The backdrop a shade short of opaque: only the earth can cover anything.
        return std::vector<json>{
            object("Sky", {10, 2}, {sprite("sky.svg", {{"order", -10}, {"size", {20, 11.25}}, {"color", "#fffffffe"}})}),
            object("Land", {0, 0}, json::array({chain, terrain}))};
    };
    shoot(scene("#7a3a10"));
    const cr::Picture picture = picture_;
    const int covered = cr::shotRenderer(*runtime_).lastFrame().rowsCovered;
    // The earth starts below the grass, about 2.5 m under the view's centre, and runs past its lower edge.
    EXPECT_GT(covered, 200);
    EXPECT_LT(covered, 360);
    EXPECT_EQ(name(at(10, 3)), "green");
    // The earth a shade short of opaque covers nothing; the pictures match to within that shade.
    shoot(scene("#7a3a10fe"));
    EXPECT_EQ(cr::shotRenderer(*runtime_).lastFrame().rowsCovered, 0);
    ASSERT_EQ(picture_.rgba.size(), picture.rgba.size());
    int differing = 0;
    for (size_t i = 0; i < picture.rgba.size(); ++i) differing += std::abs(picture.rgba[i] - picture_.rgba[i]) > 2;
    EXPECT_EQ(differing, 0);
}
