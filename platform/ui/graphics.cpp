/*
 * Paints labels and images over the rectangle of the frame they are given, without changing their
 * own state. An image settles its tint first, from its color and any Button on the same object,
 * then draws either a plain fill or a sprite.
 */
#include "platform/ui/graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"
#include "platform/render/svg_library.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace cr {

Color scaled(Color c, float rgb, float alpha) {
    // Rounds, then clamps before narrowing: 200 times 1.5 gives 255 instead of wrapping round.
    auto part = [](uint8_t v, float f) { return static_cast<uint8_t>(std::clamp(std::lround(v * f), 0L, 255L)); };
    return {part(c.r, rgb), part(c.g, rgb), part(c.b, rgb), part(c.a, alpha)};
}

void Text::paint(UiPainter& painter, const UiFrame& frame) const {
    if (text.empty() || color.a == 0) return;
    const float size = fontSize * std::fabs(frame.scale.y);
    if (bold)
        painter.drawBoldText(text, frame.canvasRect(), size, color, align, wrap);
    else
        painter.drawText(text, frame.canvasRect(), size, color, align, wrap);
}

// The largest rectangle of the sprite's proportions inside `r`, centred.
static UiRect fitted(const UiRect& r, Vec2 spriteSize) {
    // Without positive sizes there are no proportions to keep, and the division could be by zero;
    // the sprite is then simply stretched over r.
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || r.w <= 0 || r.h <= 0) return r;
    const float aspect = spriteSize.x / spriteSize.y;
    // Tries the full width first. A 200×100 sprite in a 300×100 rectangle would be 150 high, so it
    // becomes 200×100, moved in by 50.
    float w = r.w, h = r.w / aspect;
    if (h > r.h) {
        h = r.h;
        w = r.h * aspect;
    }
    return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

void Image::paint(UiPainter& painter, const UiFrame& frame) const {
    Color tint = color;
    if (const auto* button = object().getComponent<Button>()) {
        // Not interactable wins over pressed, so the two tints never combine.
        if (!button->interactable)
            tint = scaled(tint, 0.78f, 0.5f);
        else if (button->isPressed())
            tint = scaled(tint, 0.7f);
    }
    if (tint.a == 0) return;
    UiRect r = frame.canvasRect();
    if (sprite.empty()) {
        painter.fillRect(r, tint);
        return;
    }
    if (preserveAspect) r = fitted(r, svgLibrary(runtime()).get(sprite).size);
    // Layout pivot is y-up; the painter's is measured from the rectangle's top-left.
    const Vec2 pivot = object().getComponent<RectTransform>() ? object().getComponent<RectTransform>()->pivot
                                                               : Vec2{0.5f, 0.5f};
    painter.drawSprite(sprite, r, tint, object().rotation(), {pivot.x, 1.0f - pivot.y});
}

}  // namespace cr
