#include "actors/register_actors.h"

#include "actors/alien_0.h"
#include "platform/registry.h"

namespace game {

void registerActorComponents(cr::Registry& registry) {
    registry.add<Alien_0>("Alien_0")
        .readOnly("Player", &Alien_0::Player)
        .field("PartBody", &Alien_0::PartBody)
        .field("HJ", &Alien_0::HJ)
        .field("Distance", &Alien_0::Distance)
        .readOnly("CheckPlayer", &Alien_0::CheckPlayer)
        .readOnly("Destory", &Alien_0::Destory)
        .readOnly("rb", &Alien_0::rb)
        .field("Move", &Alien_0::Move)
        .readOnly("HJMove", &Alien_0::HJMove)
        .readOnly("motorspeed", &Alien_0::motorspeed)
        .field("Kill", &Alien_0::Kill)
        .field("SFX", &Alien_0::SFX)
        .readOnly("Murder", &Alien_0::Murder)
        .readOnly("check", &Alien_0::check)
        .readOnly("checkTrigger", &Alien_0::checkTrigger)
        .field("ForceJoint", &Alien_0::ForceJoint)
        .field("Bullet", &Alien_0::Bullet)
        .field("Shot", &Alien_0::Shot)
        .readOnly("Shot_Souse", &Alien_0::Shot_Souse);

}

}  // namespace game
