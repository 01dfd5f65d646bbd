#include "vehicle/weapon.h"

#include "actors/alien_0.h"
#include "platform/object.h"

namespace game {

void Weapon::onTriggerBegin(cr::GameObject& other) {
    if (other.tag() != "Alien") return;
    auto* alien = other.getComponent<Alien_0>();  // ragdoll aliens have none and are left alone
    if (!alien || alien->HJ.empty() || !alien->HJ[0]) return;
    alien->HJ[0].reset();
}

}  // namespace game
