#pragma once
// A filled terrain in screen pixels: the earth under the chain down to the bottom line, a darker band of
// soil fading out under the grass, the grass band along the surface, and a pixel-wide fade on the band's
// edges that smooths the stairs the triangles leave. Only segments inside the view are built, and the
// earth stops just below the view's lower edge. For an upright terrain whose chain runs left to right the
// earth is pixel-column spans merged into rectangles (a plain fill, far cheaper than triangles in a
// software renderer), and so are the bands along the surface: per pixel column, layers of colour as deep
// as the band is across the slope, with the top pixel blended by how much of it lies under the surface.
// Other terrains are all triangles.
#include <vector>

#include "platform/math.h"
#include "platform/render/camera_view.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

class GameObject;

struct MeshVertex {
    Vec2 position;  // pixels
    Color color;
};

// A rectangle of whole pixels.
struct PixelSpan {
    int x, y, w, h;
    bool operator==(const PixelSpan&) const = default;
};

// Rectangles of one colour.
struct ColorSpans {
    Color color;
    std::vector<PixelSpan> spans;
};

struct TerrainMesh {
    std::vector<PixelSpan> earth;   // the earth's body as rectangles, in its colour (empty: it is in `solid`)
    std::vector<ColorSpans> bands;  // the surface bands as rectangles, drawn over the earth in this order
    std::vector<MeshVertex> solid;  // earth and grass: opaque when their colours are
    std::vector<MeshVertex> soft;   // the edge fades, always blended
    void clear() {
        earth.clear();
        bands.clear();
        solid.clear();
        soft.clear();
    }
};

struct TerrainStyle {
    Color earth, grass;
    float grassWidth = 0.35f;
    float bottom = -30;  // local y
    std::vector<Color> surface;  // the grass band's colours from the top down in equal depths; empty: grass
                                 // shading darker downwards
};

// local → world as origin + x·axisX + y·axisY (an object's transform).
struct Affine2 {
    Vec2 origin, axisX{1, 0}, axisY{0, 1};
    Vec2 operator()(Vec2 p) const { return origin + axisX * p.x + axisY * p.y; }
    static Affine2 of(const GameObject& object);
};

// Appends three vertices per triangle.
void buildTerrainMesh(const std::vector<Vec2>& local, const Affine2& toWorld, const TerrainStyle& style,
                      const CameraView& view, TerrainMesh& out);

}  // namespace cr
