#pragma once
// ParallaxEffect: moves a background layer at a fraction of the camera's movement and wraps it around
// half a layer width early, so that copies of it repeat without end.
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

namespace game {

class ParallaxEffect : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    cr::ObjectRef Cam;
    float Effect = 0;  // 0 fixed in the world, 1 moves with the camera

    void onCreate() override;
    void onFixedStep() override;

    // What the code fills itself, read only (the same values are in reports).
    float layerLength() const { return length; }
    float baseX() const { return startpos; }  // moves by a layer length when the camera passes half of one

private:
    // state the code fills itself (reported, not set from data)
    float length = 0;    // the layer sprite's width in world units
    float startpos = 0;  // the layer's base x

    // Whether the layer's parents leave world and local places equal (none, or all at the origin, unturned and
    // unscaled): then its place is written directly, without the round trip through them. Looked at again
    // whenever one of them moves.
    bool inWorldPlace();
    const cr::GameObject* parent_ = nullptr;
    unsigned parentVersion_ = 0;
    bool parentsKnown_ = false, parentsPlain_ = false;
};

}  // namespace game
