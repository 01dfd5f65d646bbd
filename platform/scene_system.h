#pragma once
// A per-scene service (the physics world, for one) that the frame loop drives alongside the components.
namespace cr {

class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // One physics step of dt seconds, after every component's fixed step; reports contacts after it.
    virtual void fixedStep(float /*dt*/) {}
    // After the per-frame steps and the sequences: interpolation, animation, audio upkeep.
    virtual void lateFrame(float /*dt*/) {}
};

}  // namespace cr
