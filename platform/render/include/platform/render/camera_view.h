#pragma once
// How the world maps onto the screen: an orthographic view centred on the camera, orthographicSize world
// units from the centre to the top edge, drawn into a viewport of pixels (origin top-left, y down). World
// y points up, so it flips on the way to the screen.
#include "platform/math.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

struct CameraView {
    Vec2 centre;           // world point at the middle of the viewport
    float halfHeight = 6;  // world units from the centre to the top edge
    UiRect viewport{0, 0, 1280, 720};  // pixels

    float pixelsPerUnit() const { return viewport.h / (2 * halfHeight); }
    float halfWidth() const { return halfHeight * viewport.w / viewport.h; }
    Vec2 worldToScreen(Vec2 world) const {
        const float k = pixelsPerUnit();
        return {viewport.x + viewport.w * 0.5f + (world.x - centre.x) * k,
                viewport.y + viewport.h * 0.5f - (world.y - centre.y) * k};
    }
    Vec2 screenToWorld(Vec2 screen) const {
        const float k = pixelsPerUnit();
        return {centre.x + (screen.x - viewport.x - viewport.w * 0.5f) / k,
                centre.y - (screen.y - viewport.y - viewport.h * 0.5f) / k};
    }
    // True when a circle of `radius` world units about `world` touches the view.
    bool sees(Vec2 world, float radius) const {
        return world.x + radius >= centre.x - halfWidth() && world.x - radius <= centre.x + halfWidth() &&
               world.y + radius >= centre.y - halfHeight && world.y - radius <= centre.y + halfHeight;
    }
};

// The largest 16:9 rectangle centred in an output of w × h pixels; the rest is letterbox bars.
inline UiRect letterbox(float w, float h) {
    const float scale = std::fmin(w / kCanvasWidth, h / kCanvasHeight);
    const float vw = kCanvasWidth * scale, vh = kCanvasHeight * scale;
    return {(w - vw) * 0.5f, (h - vh) * 0.5f, vw, vh};
}

// Output pixels → canvas units (1920 × 1080) through the letterboxed viewport; points in the bars fall
// outside 0..1920 × 0..1080.
inline Vec2 pixelsToCanvas(Vec2 pixel, const UiRect& viewport) {
    return {(pixel.x - viewport.x) * kCanvasWidth / viewport.w, (pixel.y - viewport.y) * kCanvasHeight / viewport.h};
}

}  // namespace cr
