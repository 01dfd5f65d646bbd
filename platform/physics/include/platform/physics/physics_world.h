#pragma once
// PhysicsWorld: the 2D physics of one scene (scene.system<PhysicsWorld>()). Each physics step it moves the
// bodies, writes their poses to their objects, removes joints that broke and then delivers the contact
// reports one at a time (see platform/physics/README.md for the order and the rules).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/physics/physics_material.h"
#include "platform/scene_system.h"

namespace cr {

class Scene;
class Collider;

namespace physics {
class WorldImpl;
}

class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    Vec2 gravity() const;
    void setGravity(Vec2 gravity);

    // Colliders touching the circle on the layers in layerMask (bit n = layer n), each once, in the order
    // in which they were created. Shapes of bodies that are not simulated, or of hidden objects, are not found.
    std::vector<Collider*> overlapCircle(Vec2 center, float radius, uint32_t layerMask) const;

    // Whether shapes on these layers (0..31) collide, from assets/data/physics_layers.json.
    bool layersCollide(int a, int b) const;
    const std::string& layerName(int layer) const;  // "" for an unnamed layer
    int layerNamed(std::string_view name) const;    // -1 when no layer has that name

    // The scene's shared material of that name (assets/materials/NAME.json); null (and a log line) on error.
    PhysicsMaterialRef material(const std::string& name);

    long stepCount() const;  // physics steps taken in this scene

    // --- frame hooks ---
    void beforeFixedStep(float dt) override;
    void fixedStep(float dt) override;
    void afterFixedSteps() override;
    void endFrame() override;

    physics::WorldImpl& impl() const { return *impl_; }

private:
    std::unique_ptr<physics::WorldImpl> impl_;
};

}  // namespace cr
