#include "vehicle/weapon.h"

#include "actors/alien_0.h"
#include "platform/object.h"
#include "vehicle/player_move.h"
#include "platform/registry.h"

namespace game {

void Weapon::onTriggerBegin(cr::GameObject& other) {
    if (other.tag() != "Alien") return;
    auto* alien = other.getComponent<Alien_0>();  // ragdoll aliens have none and are left alone
    if (!alien) return;
    for (cr::GameObject* o = &object(); o; o = o->parent())
        if (auto* car = o->getComponent<PlayerMove>()) {
            alien->takeShot(*car);
            return;
        }
}

void Weapon::describe(cr::Registry& registry) {
    registry.add<Weapon>("Weapon");
}

}  // namespace game
