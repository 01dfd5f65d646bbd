#include "platform/render/ortho_camera.h"

#include <cmath>

#include "platform/object.h"
#include "platform/render/render_world.h"
#include "platform/scene.h"

namespace cr {

CameraView OrthoCamera::view(const UiRect& viewport) const {
    // A non-positive or absurd size would divide by zero or flip the world; keep the view usable.
    const float size = std::isfinite(orthographicSize) && orthographicSize > 0.01f ? orthographicSize : 0.01f;
    return {object().position().xy(), size, viewport};
}

void OrthoCamera::onCreate() { RenderWorld::of(scene()).add(*this); }
void OrthoCamera::onDestroy() { RenderWorld::of(scene()).remove(*this); }

}  // namespace cr
