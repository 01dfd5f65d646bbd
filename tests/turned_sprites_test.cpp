// Turned pictures kept for the software renderer: the picture drawn from them against SDL's own turned copy
// of the same texture, and how many are made and kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include <SDL.h>

#include "platform/render/turned_sprites.h"

namespace {

struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// 24 × 12: four quadrants of different colours, a clear column at the right edge and a soft row along the
// bottom, so a wrong turn, mirror, stretch or edge shows.
cr::SurfacePtr fixture() {
    cr::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 24, 12, 32, SDL_PIXELFORMAT_ARGB8888));
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) {
            Uint32 colour = x < 12 ? (y < 6 ? 0xffff0000u : 0xff00ff00u) : (y < 6 ? 0xff0000ffu : 0xffffff00u);
            if (x == 23) colour = 0;
            if (y == 11) colour = (colour & 0x00ffffffu) | 0x80000000u;
            px[y * (s->pitch / 4) + x] = colour;
        }
    return s;
}

// A software renderer drawing into a 96 × 96 picture of a dark grey.
struct Canvas {
    cr::SurfacePtr surface{SDL_CreateRGBSurfaceWithFormat(0, 96, 96, 32, SDL_PIXELFORMAT_RGB888)};
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer{SDL_CreateSoftwareRenderer(surface.get())};
    Canvas() {
        SDL_SetRenderDrawColor(renderer.get(), 40, 40, 40, 255);
        SDL_RenderClear(renderer.get());
    }
    Uint32 at(int x, int y) const {
        return static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x] & 0xffffffu;
    }
};

int channelDifference(Uint32 a, Uint32 b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return most;
}

TEST(TurnedSprites, DrawTheSamePictureAsSdlsOwnTurn) {
    struct Case {
        const char* what;
        cr::TurnedDraw how;
    };
    const Case cases[] = {
        {"not turned", {{30, 40, 24, 12}, 0, {12, 6}, SDL_FLIP_NONE}},
        {"a right angle", {{30, 40, 24, 12}, 90, {12, 6}, SDL_FLIP_NONE}},
        {"half a turn", {{30, 40, 24, 12}, 180, {12, 6}, SDL_FLIP_NONE}},
        {"a slight tilt", {{30, 40, 24, 12}, 7.3, {12, 6}, SDL_FLIP_NONE}},
        {"backwards", {{30, 40, 24, 12}, -33, {12, 6}, SDL_FLIP_NONE}},
        {"about a corner", {{30, 40, 24, 12}, 45, {0, 0}, SDL_FLIP_NONE}},
        {"mirrored then turned", {{30, 40, 24, 12}, 30, {12, 6}, SDL_FLIP_HORIZONTAL}},
        {"upside down then turned", {{30, 40, 24, 12}, 30, {12, 6}, SDL_FLIP_VERTICAL}},
        {"stretched", {{20, 30, 48, 18}, 20, {24, 9}, SDL_FLIP_NONE}},
        {"shrunk, at a fractional place", {{40.6f, 40.3f, 20, 10}, 60, {10, 5}, SDL_FLIP_NONE}},
    };
    const cr::SurfacePtr source = fixture();
    // SDL's software turn places a mirrored picture a pixel or two off where its accelerated renderers put it;
    // ours follows the accelerated ones. So a mirrored case is held against SDL turning the mirrored
    // pixels themselves (about the mirrored centre), which is the same picture by definition.
    auto mirrored = [&](SDL_RendererFlip flip) {
        cr::SurfacePtr m(SDL_DuplicateSurface(source.get()));
        const auto* from = static_cast<const Uint32*>(source->pixels);
        auto* to = static_cast<Uint32*>(m->pixels);
        const int w = source->w, h = source->h, pitch = source->pitch / 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                to[y * pitch + x] = from[((flip & SDL_FLIP_VERTICAL) ? h - 1 - y : y) * pitch +
                                         ((flip & SDL_FLIP_HORIZONTAL) ? w - 1 - x : x)];
        return m;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas sdl, ours;
        const cr::SurfacePtr reference = mirrored(c.how.flip);
        std::unique_ptr<SDL_Texture, TextureDeleter> texture(SDL_CreateTextureFromSurface(sdl.renderer.get(), reference.get()));
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
        const SDL_FPoint centre{(c.how.flip & SDL_FLIP_HORIZONTAL) ? c.how.dst.w - c.how.centre.x : c.how.centre.x,
                                (c.how.flip & SDL_FLIP_VERTICAL) ? c.how.dst.h - c.how.centre.y : c.how.centre.y};
        SDL_RenderCopyExF(sdl.renderer.get(), texture.get(), nullptr, &c.how.dst, c.how.angle, &centre, SDL_FLIP_NONE);
        cr::TurnedSprites turned(ours.renderer.get(), 1 << 20);
        ASSERT_TRUE(turned.active());
        turned.beginFrame();
        ASSERT_TRUE(turned.draw("fixture", [&] { return cr::SurfacePtr(SDL_DuplicateSurface(source.get())); }, c.how,
                                {255, 255, 255, 255}));
        // The two differ along the edges (SDL samples in fixed point and does not soften its edge), so only
        // pixels inside an area of one colour in SDL's picture are held to it.
        int inside = 0, differing = 0;
        for (int y = 1; y < 95; ++y)
            for (int x = 1; x < 95; ++x) {
                const Uint32 a = sdl.at(x, y);
                if (a == 0x282828u) continue;
                bool plain = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) plain = plain && channelDifference(sdl.at(x + dx, y + dy), a) < 24;
                if (!plain) continue;
                ++inside;
                if (channelDifference(a, ours.at(x, y)) > 24) ++differing;
            }
        EXPECT_GT(inside, 4);
        EXPECT_EQ(differing, 0) << differing << " of " << inside << " pixels inside one colour differ";
    }
}

TEST(TurnedSprites, ARightAngleTurnMovesEveryPixelExactly) {
    const cr::SurfacePtr source = fixture();
    SDL_Point origin{};
    const cr::TurnedDraw how{{0, 0, 24, 12}, 90, {12, 6}, SDL_FLIP_NONE};
    const cr::SurfacePtr out = cr::TurnedSprites::turn(source.get(), how, origin);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->w, 12);
    ASSERT_EQ(out->h, 24);
    EXPECT_EQ(origin.x, 6);
    EXPECT_EQ(origin.y, -6);
    // Clockwise on screen: the source's top row becomes the right-hand column, top to bottom.
    const auto* src = static_cast<const Uint32*>(source->pixels);
    const auto* dst = static_cast<const Uint32*>(out->pixels);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) {
            const Uint32 s = src[y * (source->pitch / 4) + x], d = dst[x * (out->pitch / 4) + (11 - y)];
            if (s >> 24 == 0) {
                EXPECT_EQ(d >> 24, 0u) << x << "," << y;
            } else {
                EXPECT_EQ(s, d) << x << "," << y;
            }
        }
}

TEST(TurnedSprites, OnePictureServesAnAngleStepAndTheBudgetHolds) {
    const cr::SurfacePtr source = fixture();
    Canvas canvas;
    const double reach = std::hypot(12.0, 6.0);
    const double step = cr::TurnedSprites::angleStep(reach);
    const double a = 40 * step;  // the middle of a step
    const cr::TurnedDraw base{{30, 40, 24, 12}, a, {12, 6}, SDL_FLIP_NONE};
    // A quarter of a pixel at the farthest corner.
    EXPECT_NEAR(step * M_PI / 180 * reach, 0.25, 0.01);
    int rasterised = 0;
    auto pixels = [&] {
        ++rasterised;
        return cr::SurfacePtr(SDL_DuplicateSurface(source.get()));
    };
    struct Case {
        double angle;
        long made;  // pictures made so far
    };
    cr::TurnedSprites turned(canvas.renderer.get(), 1 << 20);
    long frame = 0;
    for (const Case& c : {Case{a, 1}, Case{a, 1}, Case{a + step / 3, 1}, Case{a - step / 3, 1}, Case{a + step, 2},
                          Case{a - step, 3}, Case{a + 360, 3}, Case{a - 360, 3}}) {
        SCOPED_TRACE(c.angle);
        turned.beginFrame();
        ++frame;
        cr::TurnedDraw how = base;
        how.angle = c.angle;
        ASSERT_TRUE(turned.draw("fixture", pixels, how, {255, 255, 255, 255}));
        EXPECT_EQ(turned.stats().made, c.made);
    }
    EXPECT_EQ(rasterised, 1);  // the source is made once and kept
    // Without a limit every new source is made at once; with one new source a frame (the window's), a
    // second new one waits for the next frame, is drawn the plain way meanwhile, and the frame is not complete.
    turned.beginFrame();
    ASSERT_TRUE(turned.draw("other", pixels, base, {255, 255, 255, 255}));
    ASSERT_TRUE(turned.draw("another", pixels, base, {255, 255, 255, 255}));
    EXPECT_FALSE(turned.deferred());
    EXPECT_EQ(rasterised, 3);
    turned.setSourcesPerFrame(1);
    turned.beginFrame();
    ASSERT_TRUE(turned.draw("third", pixels, base, {255, 255, 255, 255}));
    EXPECT_FALSE(turned.draw("fourth", pixels, base, {255, 255, 255, 255}));
    EXPECT_TRUE(turned.deferred());
    EXPECT_TRUE(turned.draw("fixture", pixels, base, {255, 255, 255, 255}));  // already held
    EXPECT_EQ(rasterised, 4);
    turned.beginFrame();
    EXPECT_TRUE(turned.draw("fourth", pixels, base, {255, 255, 255, 255}));
    EXPECT_FALSE(turned.deferred());
    EXPECT_EQ(rasterised, 5);
    // A budget of a few pictures: old ones go, this frame's stay.
    const size_t one = 40 * 40 * 4;
    cr::TurnedSprites small(canvas.renderer.get(), 3 * one);
    for (int i = 0; i < 40; ++i) {
        small.beginFrame();
        cr::TurnedDraw how = base;
        how.angle = i * 9.0;
        ASSERT_TRUE(small.draw("fixture", pixels, how, {255, 255, 255, 255}));
        EXPECT_LE(small.stats().bytes, 3 * one + 24 * 12 * 4);
    }
    EXPECT_EQ(small.stats().made, 40);
}

}  // namespace
