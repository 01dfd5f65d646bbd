// The window skips frames whose signature matches the one on screen, so the signature must change with
// everything a frame shows and stay put while nothing on screen moves. Checked on the proving ground
// through the real runtime and the off-screen renderer.
#include <gtest/gtest.h>

#include "platform/render/offscreen.h"
#include "platform/render/sprite_cache.h"
#include "platform/render/terrain_mesh.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphics.h"
#include "platform/window/renderer_choice.h"
#include "platform/runner/command_line.h"
#include "support/level_fixture.h"

namespace {

class ScreenSignatureTest : public crtest::LevelFixture {
protected:
    void SetUp() override {
        loadLevelAs("level_1_1", "proving_ground");
        frames(2);
        renderer_ = std::make_unique<cr::OffscreenRenderer>(*runtime, 320, 180);
        ASSERT_TRUE(renderer_->ok());
    }
    cr::ScreenSignature now() { return renderer_->signature(runtime->activeScene()); }
    std::unique_ptr<cr::OffscreenRenderer> renderer_;
};

TEST_F(ScreenSignatureTest, FollowsWhatTheFrameShowsAndNothingElse) {
    const cr::ScreenSignature before = now();
    EXPECT_EQ(now(), before) << "asking twice must not change anything";
    renderer_->render(runtime->activeScene());
    EXPECT_EQ(now(), before) << "drawing must not change it";

    cr::GameObject* sign = object("/SlowMoSign");
    ASSERT_NE(sign, nullptr);
    const cr::Vec3 at = sign->position();
    sign->setPosition({at.x + 0.01f, at.y, at.z});
    EXPECT_NE(now(), before) << "a sprite moved";
    sign->setPosition(at);
    EXPECT_EQ(now(), before) << "and came back";

    auto* sprite = sign->getComponent<cr::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    const cr::Color tint = sprite->color;
    sprite->color = {tint.r, tint.g, tint.b, static_cast<uint8_t>(tint.a / 2)};
    EXPECT_NE(now(), before) << "a sprite's tint changed";
    sprite->color = tint;

    cr::Text* label = nullptr;
    for (cr::GameObject* o : scene().allObjects())
        if (auto* t = o->getComponent<cr::Text>(); t && o->activeInHierarchy() && !t->text.empty()) label = t;
    ASSERT_NE(label, nullptr) << "the level shows a label";
    label->text += "!";
    EXPECT_NE(now(), before) << "a label's text changed";
}

TEST_F(ScreenSignatureTest, StaysStillWhilePausedAndMovesWhileDriving) {
    pm().moveOxRight();
    frames(30);
    const cr::ScreenSignature driving = now();
    frames(1);
    EXPECT_NE(now(), driving) << "the car drives on";

    level().Pause();
    frames(2);
    const cr::ScreenSignature paused = now();
    frames(10);
    EXPECT_EQ(now(), paused) << "nothing moves in a paused level";
}

TEST(RendererChoice, FlagBeatsPreferenceAndSoftwareRasterisersAreKnown) {
    struct Case {
        const char* flag;
        const char* preference;
        cr::RendererMode want;
    };
    const Case cases[] = {
        {"", "", cr::RendererMode::Auto},
        {"", "software", cr::RendererMode::Software},
        {"", "Accelerated", cr::RendererMode::Accelerated},
        {"", "nonsense", cr::RendererMode::Auto},
        {"accelerated", "software", cr::RendererMode::Accelerated},
        {"opengl", "", cr::RendererMode::Accelerated},
        {"auto", "software", cr::RendererMode::Auto},
    };
    for (const Case& c : cases) EXPECT_EQ(cr::pickRendererMode(c.flag, c.preference), c.want) << c.flag << "/" << c.preference;

    EXPECT_TRUE(cr::isSoftwareRasteriser("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(cr::isSoftwareRasteriser("Mesa softpipe"));
    EXPECT_TRUE(cr::isSoftwareRasteriser("Software Rasterizer"));
    EXPECT_FALSE(cr::isSoftwareRasteriser("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(cr::isSoftwareRasteriser(""));
}

TEST(RendererChoice, CommandLineTakesOnlyKnownRenderers) {
    const char* good[] = {"craterrun", "--renderer", "software"};
    const auto ok = cr::parseCommandLine(3, good);
    ASSERT_TRUE(ok.line) << ok.error;
    EXPECT_EQ(ok.line->renderer, "software");
    const char* bad[] = {"craterrun", "--renderer", "fast"};
    const auto refused = cr::parseCommandLine(3, bad);
    EXPECT_FALSE(refused.line);
    EXPECT_NE(refused.error.find("--renderer"), std::string::npos);
    const char* none[] = {"craterrun"};
    EXPECT_EQ(cr::parseCommandLine(1, none).line->renderer, "");
}

}  // namespace

namespace {

// The shortcuts of the software frame draw the same picture as the plain way: sprites' clear rows
// skipped and solid blocks copied without alpha, against every sprite blended (a tint of alpha 254
// forces the plain blend), on the proving ground's backdrop, car and ground.
TEST_F(ScreenSignatureTest, SpriteShortcutsDrawWhatAPlainBlendDraws) {
    cr::OffscreenRenderer big(*runtime, 1280, 720);
    for (int i = 0; i < 5; ++i) big.render(runtime->activeScene());  // sprites settle on their exact rasters
    const cr::Picture fast = big.picture();
    for (cr::GameObject* o : scene().allObjects())
        if (auto* s = o->getComponent<cr::SpriteRenderer>(); s && s->color.a == 255) s->color.a = 254;
    big.render(runtime->activeScene());
    const cr::Picture plain = big.picture();
    ASSERT_EQ(fast.rgba.size(), plain.rgba.size());
    int worst = 0, differing = 0;
    for (size_t i = 0; i < fast.rgba.size(); ++i) {
        const int d = std::abs(fast.rgba[i] - plain.rgba[i]);
        worst = std::max(worst, d);
        differing += d > 3;
    }
    EXPECT_EQ(differing, 0) << "largest difference " << worst;
}

// The earth of an upright terrain is spans from just under the surface to the bottom of the view, and its
// surface bands are spans of the strip's colours from the data; a turned terrain keeps triangles.
TEST(TerrainMesh, UprightEarthIsSpansUnderTheSurfaceAndATurnedOneIsTriangles) {
    const std::vector<cr::Vec2> hill{{-20, 0}, {0, 2}, {20, 0}};
    cr::CameraView view;
    view.centre = {0, 0};
    view.halfHeight = 6;
    view.viewport = {0, 0, 1280, 720};
    const cr::Color red{200, 0, 0, 255}, blue{0, 0, 200, 255};
    const cr::TerrainStyle style{{120, 80, 60, 255}, {100, 180, 60, 255}, 0.35f, -30, {red, blue}};
    cr::TerrainMesh mesh;
    cr::buildTerrainMesh(hill, cr::Affine2{}, style, view, mesh);
    ASSERT_FALSE(mesh.earth.empty());
    EXPECT_TRUE(mesh.solid.empty()) << "no triangles at all";
    // The strip's colours in order, each in spans over every column, red right under the surface.
    std::vector<cr::Color> order;
    for (const cr::ColorSpans& b : mesh.bands)
        if (b.color.a == 255 && !b.spans.empty()) order.push_back(b.color);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], red);
    EXPECT_EQ(order[1], blue);
    for (const cr::ColorSpans& b : mesh.bands) {
        if (b.color != red) continue;
        int columns = 0;
        for (const cr::PixelSpan& s : b.spans) {
            columns += s.w;
            const cr::Vec2 world = view.screenToWorld({static_cast<float>(s.x) + 0.5f, 0});
            const float surfaceY = view.worldToScreen({world.x, 2 - std::fabs(world.x) / 10}).y;
            EXPECT_NEAR(static_cast<float>(s.y), surfaceY + 1, 1.01f) << "red starts under the surface";
            EXPECT_NEAR(static_cast<float>(s.h), 0.175f * view.pixelsPerUnit(), 2.0f) << "half the grass width";
        }
        EXPECT_EQ(columns, 1280);
    }
    int covered = 0;
    for (const cr::PixelSpan& s : mesh.earth) {
        covered += s.w;
        for (int x = s.x; x < s.x + s.w; ++x) {
            const cr::Vec2 world = view.screenToWorld({static_cast<float>(x) + 0.5f, 0});
            const float surface = 2 - std::fabs(world.x) / 10;
            const float surfaceY = view.worldToScreen({world.x, surface}).y;
            EXPECT_GT(static_cast<float>(s.y), surfaceY - 0.01f) << "never above the surface at column " << x;
            EXPECT_LT(static_cast<float>(s.y), surfaceY + 2) << "and no gap under it at column " << x;
        }
        EXPECT_GE(s.y + s.h, 720) << "down to the view's floor";
    }
    EXPECT_EQ(covered, 1280) << "every column of the view";

    cr::TerrainMesh turned;
    cr::buildTerrainMesh(hill, cr::Affine2{{0, 0}, {0.96f, 0.28f}, {-0.28f, 0.96f}}, style, view, turned);
    EXPECT_TRUE(turned.earth.empty());
    EXPECT_TRUE(turned.bands.empty());
    EXPECT_FALSE(turned.solid.empty());
}

}  // namespace

namespace {

// Sprites an old scene drew are let go once the new scene is on screen: what is left is what the new
// scene alone would hold.
TEST_F(ScreenSignatureTest, AnOldScenesRastersGoOnceTheNewSceneIsDrawn) {
    cr::OffscreenRenderer fresh(*runtime, 640, 360);
    for (int i = 0; i < 40; ++i) fresh.render(runtime->activeScene());
    const size_t levelAlone = fresh.spriteBytes();
    ASSERT_GT(levelAlone, 0u);

    cr::OffscreenRenderer travelled(*runtime, 640, 360);
    std::filesystem::copy_file(std::filesystem::path(cr::RuntimeConfig{}.assetDir) / "scenes" / "Garage.json",
                               dir.path() / "assets" / "scenes" / "Garage.json");
    ASSERT_TRUE(runtime->loadScene("Garage"));
    for (int i = 0; i < 5; ++i) travelled.render(runtime->activeScene());
    const size_t garage = travelled.spriteBytes();
    ASSERT_TRUE(runtime->loadScene("level_1_1"));
    for (int i = 0; i < 5; ++i) travelled.render(runtime->activeScene());
    const size_t both = travelled.spriteBytes();
    EXPECT_GT(both, garage) << "right after the change both scenes' rasters are held";
    for (int i = 0; i < 40; ++i) travelled.render(runtime->activeScene());
    // What stays is the level's own (a sprite it shares with the garage may keep a second size for a while).
    EXPECT_LE(travelled.spriteBytes() + garage / 2, both) << "the garage's rasters are gone";
    EXPECT_LT(travelled.spriteBytes(), 2 * levelAlone);
}

}  // namespace

namespace {

// A sprite drawn at a new size keeps its old raster only for a while (it stands in until the new one is
// made); a sprite merely out of sight keeps its raster, as nothing replaced it.
TEST_F(ScreenSignatureTest, ARasterASpriteHasOutgrownGoesAndOneOutOfSightStays) {
    cr::GameObject* sign = object("/SlowMoSign");
    ASSERT_NE(sign, nullptr);
    sign->setPosition(car().position());  // in view
    const cr::Vec2 scale = sign->localScale();
    auto draw = [&](cr::OffscreenRenderer& r, long n) {
        for (long i = 0; i < n; ++i) r.render(runtime->activeScene());
    };
    const long settle = cr::SpriteCache::kOutgrownFrames + 61;  // past the cache's next look after that

    sign->setLocalScale({scale.x * 1.5f, scale.y * 1.5f});
    cr::OffscreenRenderer grownOnly(*runtime, 320, 180);
    draw(grownOnly, settle);
    const size_t grownBytes = grownOnly.spriteBytes();

    sign->setLocalScale(scale);
    draw(*renderer_, 10);
    const size_t before = renderer_->spriteBytes();
    sign->setLocalScale({scale.x * 1.5f, scale.y * 1.5f});
    draw(*renderer_, 10);
    EXPECT_GT(renderer_->spriteBytes(), before) << "the new size is rasterised beside the old";
    draw(*renderer_, settle);
    EXPECT_EQ(renderer_->spriteBytes(), grownBytes) << "only the sign's new raster is left, as if drawn so from the start";

    sign->setActive(false);
    draw(*renderer_, settle);
    EXPECT_EQ(renderer_->spriteBytes(), grownBytes) << "a sprite out of sight keeps the raster nothing replaced";
}

}  // namespace
