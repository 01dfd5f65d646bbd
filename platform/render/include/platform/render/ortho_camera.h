#pragma once
// OrthoCamera: the view the world is drawn through. Its centre is the object's world x and y (the game's
// follow camera moves the object, at depth -10); orthographicSize is the distance in world units from the
// centre to the top edge of the 16:9 view.
#include <cstdint>

#include "platform/component.h"
#include "platform/render/camera_view.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

class OrthoCamera : public Component {
public:
    float orthographicSize = 6;
    Color background{24, 26, 58, 255};  // fills the view before the world is drawn
    uint32_t cullingMask = 0xFFFFFFFF;  // draws sprites whose rendering-layer mask shares a bit with it

    // The view onto a viewport of pixels.
    CameraView view(const UiRect& viewport) const;
    bool draws(uint32_t renderingLayerMask) const { return (cullingMask & renderingLayerMask) != 0; }

    void onCreate() override;
    void onDestroy() override;
};

}  // namespace cr
