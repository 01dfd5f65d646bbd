#pragma once
// Wiring of the 2D physics: its component types by their scene names, and a PhysicsWorld for every scene.
namespace cr {

class Registry;
class Runtime;

void registerPhysicsComponents(Registry& registry);
void installPhysics(Runtime& runtime);

}  // namespace cr
