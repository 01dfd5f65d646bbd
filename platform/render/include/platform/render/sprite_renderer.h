#pragma once
// SpriteRenderer: draws an SVG sprite at its object's world position, rotation and scale. Switched off
// with Component::setEnabled(false) (a hidden object draws nothing either).
#include <cstdint>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

class SpriteRenderer : public Component {
public:
    SpriteName sprite;
    Vec2 size;             // world units; {0, 0} takes the SVG's viewBox at 100 units per metre
    Color color;           // tint, multiplied with the artwork (white leaves it as drawn)
    int order = 0;         // higher draws later (on top); equal orders keep scene order
    bool flipX = false, flipY = false;
    Vec2 pivot{0.5f, 0.5f};  // the point of the sprite (0..1, from its bottom-left) at the object's position
    uint32_t renderingLayerMask = 1;  // drawn by cameras whose culling mask shares a bit with it

    void setSprite(SpriteName name) { sprite = std::move(name); }
    void setColor(Color c) { color = c; }
    void setRenderingLayerMask(uint32_t mask) { renderingLayerMask = mask; }

    // Size in the object's own units: `size`, or the SVG's intrinsic size at 100 units per metre.
    Vec2 localSize() const;
    // Width and height of the world-space bounds, with the object's scale and rotation.
    Vec2 boundsSize() const;

    void onCreate() override;
    void onDestroy() override;
};

}  // namespace cr
