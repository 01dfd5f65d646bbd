#pragma once
// WorldDecal: a picture drawn in the world that belongs to no object. It has no name, tag, body or
// components, so nothing that looks for objects (by tag, by name, by contact) ever meets it; game code
// moves it by writing its pose. It is drawn with the scene's sprites by `order` (before sprites of the
// same order) while its owner holds it: RenderWorld keeps only a weak reference.
#include <cstdint>
#include <memory>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

struct WorldDecal {
    SpriteName sprite;
    Vec2 size;               // world units; {0, 0} takes the SVG's viewBox at 100 units per metre
    Vec2 pivot{0.5f, 0.5f};  // the point of the picture (0..1, from its bottom-left) at `position`
    Vec2 position;           // world
    float rotation = 0;      // degrees, counter-clockwise
    bool flipX = false, flipY = false;
    Color color;             // tint and translucency, multiplied with the artwork
    int order = 0;
    uint32_t renderingLayerMask = 1;
    bool visible = true;
};

class Scene;
// Adds a decal to the scene's drawing; it is drawn while the returned pointer (or a copy) is held.
std::shared_ptr<WorldDecal> addWorldDecal(Scene& scene, WorldDecal decal);

}  // namespace cr
