#pragma once
// The two things a UI tree shows: text labels and images. Both draw over their object's rectangle.
#include <string>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

struct UiFrame;

class Text : public Component {
public:
    std::string text;
    float fontSize = 40;  // canvas units, scaled with the element
    Color color;
    TextAlign align = TextAlign::Center;
    bool wrap = false;
    bool bold = false;

    void setText(std::string value) { text = std::move(value); }
    const std::string& getText() const { return text; }

    void paint(UiPainter& painter, const UiFrame& frame) const;
};

// A sprite (tinted by color) stretched over the rectangle, or a plain fill of color when it has none.
// Images are what the pointer hits (raycastTarget); a Button on the same object darkens it while pressed.
class Image : public Component {
public:
    SpriteName sprite;
    Color color;
    bool raycastTarget = true;
    bool preserveAspect = false;  // fit the sprite's own proportions inside the rectangle, centred

    void setSprite(SpriteName name) { sprite = std::move(name); }
    const SpriteName& getSprite() const { return sprite; }

    void paint(UiPainter& painter, const UiFrame& frame) const;
};

// Colour arithmetic for tints.
Color scaled(Color c, float rgb, float alpha = 1.0f);

}  // namespace cr
