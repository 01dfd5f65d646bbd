#pragma once
// TerrainRenderer: fills the ground described by the EdgeChainCollider on the same object: the earth from
// the chain down to `bottom` (darker soil just under the grass), and a band of grass `grassWidth` deep
// along the surface. Points are read
// from the collider (local space) the first time the terrain is drawn; refresh() reads them again.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

class TerrainRenderer : public Component {
public:
    Color earth{122, 86, 58, 255};
    Color grass{104, 178, 66, 255};
    float grassWidth = 0.35f;
    // The grass band's colours from the top down, in equal depths (a world's own strip: a bright edge,
    // moss, roots...); empty: the grass colour shading darker downwards.
    std::vector<Color> surface;
    float bottom = -30;  // local y down to which the earth is filled
    int order = -10;

    // The chain's points in the object's local space (empty when the object has no edge chain).
    const std::vector<Vec2>& localPoints();
    void refresh() { loaded_ = false; }

    void onCreate() override;
    void onDestroy() override;

private:
    std::vector<Vec2> points_;
    bool loaded_ = false;
};

}  // namespace cr
