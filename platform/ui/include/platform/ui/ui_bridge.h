#pragma once
// The seam between the UI toolkit and the renderer/window. The UI lays out and hit-tests in canvas
// units (a 1920×1080 reference canvas, origin top-left, y down); the renderer paints what the UI asks
// through UiPainter; the window (or the headless runner) feeds pointers and keys in.
#include <cstdint>
#include <string>

#include "platform/assets.h"
#include "platform/math.h"

namespace cr {

class Scene;

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, canvas units
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color&) const = default;
};

enum class TextAlign { Left, Center, Right };

// Implemented by the renderer; every call draws at once in painter's order.
class UiPainter {
public:
    virtual ~UiPainter() = default;
    virtual void fillRect(const UiRect& rect, Color color) = 0;
    // The sprite stretched over rect, turned by rotationDeg (counter-clockwise) about pivot (0..1 within rect,
    // from its top-left corner, like the rect itself).
    virtual void drawSprite(const SpriteName& sprite, const UiRect& rect, Color tint, float rotationDeg = 0,
                            Vec2 pivot = {0.5f, 0.5f}) = 0;
    virtual void drawText(const std::string& utf8, const UiRect& rect, float fontSize, Color color, TextAlign align,
                          bool wrap) = 0;
    // The bold face; a painter without one draws the regular face.
    virtual void drawBoldText(const std::string& utf8, const UiRect& rect, float fontSize, Color color,
                              TextAlign align, bool wrap) {
        drawText(utf8, rect, fontSize, color, align, wrap);
    }
    virtual Vec2 measureText(const std::string& utf8, float fontSize) = 0;
    virtual void pushClip(const UiRect& rect) = 0;
    virtual void popClip() = 0;
};

enum class PointerPhase { Down, Move, Up };

// Implemented by the UI toolkit, one per scene (it finds the scene's canvases itself).
class UiInput {
public:
    virtual ~UiInput() = default;
    // Each pointer id (mouse = 0, fingers 1..n) presses its own button.
    virtual void pointer(int id, PointerPhase phase, Vec2 canvasPosition) = 0;
    // Key names as SDL spells them ("Right", "D", "Space", "Left Shift", "Escape"); keys act through the
    // on-screen buttons bound to them, which show as pressed.
    virtual void key(const std::string& keyName, bool down) = 0;
    // Lets go of every pointer and key at once (the window lost focus), as if each had been lifted off.
    virtual void releaseAll() {}
    virtual void paint(UiPainter& painter) = 0;
};

constexpr float kCanvasWidth = 1920, kCanvasHeight = 1080;

}  // namespace cr
