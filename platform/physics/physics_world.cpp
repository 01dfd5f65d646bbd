#include "platform/physics/physics_world.h"

#include "platform/physics/internal/world_impl.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<physics::WorldImpl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec2 PhysicsWorld::gravity() const { return physics::fromB2(impl_->world().GetGravity()); }

void PhysicsWorld::setGravity(Vec2 g) {
    if (std::isfinite(g.x) && std::isfinite(g.y)) impl_->world().SetGravity(physics::toB2(g));
}

std::vector<Collider*> PhysicsWorld::overlapCircle(Vec2 center, float radius, uint32_t layerMask) const {
    return impl_->overlapCircle(center, radius, layerMask);
}

bool PhysicsWorld::layersCollide(int a, int b) const { return impl_->layers().collide(a, b); }

const std::string& PhysicsWorld::layerName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? impl_->layers().names[layer] : none;
}

int PhysicsWorld::layerNamed(std::string_view name) const { return impl_->layers().named(name); }

PhysicsMaterialRef PhysicsWorld::material(const std::string& name) {
    try {
        return impl_->loadMaterial(name);
    } catch (const FieldError& e) {
        impl_->log(std::string("error: material '") + name + "': " + e.what());
        return nullptr;
    }
}

long PhysicsWorld::stepCount() const { return impl_->steps(); }

void PhysicsWorld::beforeFixedStep(float) { impl_->restoreTruePoses(); }

void PhysicsWorld::fixedStep(float dt) { impl_->step(dt); }

// Until the first step, what the scene's start made is built at the end of each frame: the level's ground
// and actors are built while the level loads, not in the middle of the first frame that steps.
void PhysicsWorld::endFrame() {
    if (impl_->steps() == 0) impl_->prepareFirstStep();
}

void PhysicsWorld::afterFixedSteps() { impl_->showInterpolated(impl_->runtime().time().fixedInterpolation); }

}  // namespace cr
