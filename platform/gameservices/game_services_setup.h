#pragma once
// Wiring of the game-service client into a run: the achievements screen's component type, and the frame
// listener that answers requests.
namespace cr {

class Registry;
class Runtime;

void registerGameServicesComponents(Registry& registry);
void installGameServices(Runtime& runtime);

}  // namespace cr
