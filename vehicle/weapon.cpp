/*
 * Matches a shootable object entering the trigger with the car that carries the zone.
 */
#include "vehicle/weapon.h"

#include "actors/targets.h"
#include "platform/object.h"
#include "vehicle/player_move.h"
#include "platform/registry.h"

namespace game {

void Weapon::onTriggerBegin(cr::GameObject& other) {
    auto* target = other.getComponent<Shootable>();  // ragdoll aliens are not and are left alone
    if (!target) return;
    // Climbs from the zone's own object, so the nearest PlayerMove is used; with none, no shot is
    // taken.
    for (cr::GameObject* o = &object(); o; o = o->parent())
        if (auto* car = o->getComponent<PlayerMove>()) {
            target->takeShot(*car);
            return;
        }
}

void Weapon::describe(cr::Registry& registry) {
    registry.add<Weapon>("Weapon");
}

}  // namespace game
