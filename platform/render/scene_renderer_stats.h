#pragma once
// What one drawn frame held.
namespace cr {

struct FrameStats {
    int spritesDrawn = 0;  // decals among them
    int decalsDrawn = 0;   // decals in the frame, seen or culled
    int spritesCulled = 0;
    int terrainTriangles = 0;
    int terrainSpans = 0;  // rectangles of the earth's body
};

}  // namespace cr
