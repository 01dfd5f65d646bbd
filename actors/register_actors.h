#pragma once
namespace cr {
class Registry;
}

namespace game {
// The world actors: aliens, crates, beams and barrels.
void registerActorComponents(cr::Registry& registry);
}
