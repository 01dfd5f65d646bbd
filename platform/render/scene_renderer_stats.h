#pragma once
// What one drawn frame held.
namespace cr {

struct FrameStats {
    int spritesDrawn = 0;  // decals among them
    int decalsDrawn = 0;   // decals in the frame, seen or culled
    int spritesCulled = 0;
    int terrainTriangles = 0;
    int terrainSpans = 0;  // rectangles of the earth's body
    int partsSkipped = 0;  // parts of pictures drawn pixel for pixel that lie outside the view
    int rowsCovered = 0;  // rows of the view wholly covered by opaque backdrops or earth
    int backgroundSkipped = 0;  // 1 when opaque pictures covered the whole view, so its background was not filled
};

}  // namespace cr
