#pragma once
// The renderer's side of the UI seam: paints UI calls in canvas units (1920 × 1080, y down) into the
// letterboxed viewport of an SDL renderer. Text is centred vertically in its rectangle.
#include <vector>

#include <SDL.h>

#include "platform/render/sprite_cache.h"
#include "platform/render/text_cache.h"
#include "platform/render/turned_sprites.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

// Draws `texture` (a raster of `sprite` from `sprites`) turned through `turned` when it is active; false
// when the caller must turn it with SDL itself.
bool drawTurned(TurnedSprites& turned, SpriteCache& sprites, const SpriteName& sprite, SDL_Texture* texture,
                const TurnedDraw& how, Color tint);

class SdlPainter : public UiPainter {
public:
    // `draws` false: the caches are asked for every sprite and line as drawing would, and nothing is drawn.
    // `turned`: where a software renderer keeps turned pictures (null: SDL turns them on every draw).
    SdlPainter(SDL_Renderer* renderer, SpriteCache& sprites, TextCache& text, const UiRect& viewport,
               bool draws = true, TurnedSprites* turned = nullptr);
    ~SdlPainter() override;

    void fillRect(const UiRect& rect, Color color) override;
    void drawSprite(const SpriteName& sprite, const UiRect& rect, Color tint, float rotationDeg, Vec2 pivot) override;
    void drawText(const std::string& utf8, const UiRect& rect, float fontSize, Color color, TextAlign align,
                  bool wrap) override;
    void drawBoldText(const std::string& utf8, const UiRect& rect, float fontSize, Color color, TextAlign align,
                      bool wrap) override;
    Vec2 measureText(const std::string& utf8, float fontSize) override;
    void pushClip(const UiRect& rect) override;
    void popClip() override;

    // Canvas units → output pixels.
    SDL_FRect toPixels(const UiRect& rect) const;

private:
    void text(const std::string& utf8, const UiRect& rect, float fontSize, Color color, TextAlign align, bool wrap,
              bool bold);
    void applyClip();

    SDL_Renderer* renderer_;
    SpriteCache& sprites_;
    TextCache& text_;
    TurnedSprites* turned_;
    UiRect viewport_;
    float scale_;  // pixels per canvas unit
    bool draws_;
    std::vector<SDL_Rect> clips_;
};

}  // namespace cr
