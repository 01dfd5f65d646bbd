#pragma once
// A per-scene service (the physics world, for one) that the frame loop drives alongside the components.
namespace cr {

class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // At the start of each physics step, before the components' fixed steps (the physics puts back the
    // true poses of bodies shown interpolated).
    virtual void beforeFixedStep(float /*dt*/) {}
    // One physics step of dt seconds, after every component's fixed step; reports contacts after it.
    virtual void fixedStep(float /*dt*/) {}
    // Once per frame after its physics steps, before the per-frame steps (display interpolation).
    virtual void afterFixedSteps() {}
    // After the per-frame steps and the sequences: interpolation, animation, audio upkeep.
    virtual void lateFrame(float /*dt*/) {}
    // Last of the frame's scene work, after every system's lateFrame.
    virtual void endFrame() {}
};

}  // namespace cr
