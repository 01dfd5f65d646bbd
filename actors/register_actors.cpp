#include "actors/register_actors.h"

#include "actors/alien_0.h"
#include "actors/alien_1.h"
#include "actors/barrel_explosion.h"
#include "actors/beam.h"
#include "actors/box.h"
#include "actors/ins_soldier.h"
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

    registry.add<Alien_1>("Alien_1")
        .readOnly("Player", &Alien_1::Player)
        .field("MaxDist", &Alien_1::MaxDist)
        .readOnly("rb", &Alien_1::rb)
        .field("head", &Alien_1::head)
        .readOnly("HJhead", &Alien_1::HJhead)
        .field("elbow_R", &Alien_1::elbow_R)
        .readOnly("elbow_R_R", &Alien_1::elbow_R_R)
        .readOnly("HJelbow_R", &Alien_1::HJelbow_R)
        .field("elbow_L", &Alien_1::elbow_L)
        .readOnly("elbow_L_L", &Alien_1::elbow_L_L)
        .readOnly("HJelbow_L", &Alien_1::HJelbow_L)
        .field("thigh_L", &Alien_1::thigh_L)
        .readOnly("thigh_L_L", &Alien_1::thigh_L_L)
        .readOnly("thigh_L_L_L", &Alien_1::thigh_L_L_L)
        .readOnly("HJthigh_L", &Alien_1::HJthigh_L)
        .field("thigh_R", &Alien_1::thigh_R)
        .readOnly("thigh_R_R", &Alien_1::thigh_R_R)
        .readOnly("thigh_R_R_R", &Alien_1::thigh_R_R_R)
        .readOnly("HJthigh_R", &Alien_1::HJthigh_R)
        .field("Move", &Alien_1::Move)
        .readOnly("HJMove", &Alien_1::HJMove)
        .readOnly("motorspeed", &Alien_1::motorspeed)
        .field("Kill", &Alien_1::Kill)
        .field("SFX", &Alien_1::SFX)
        .readOnly("Murder", &Alien_1::Murder)
        .readOnly("check", &Alien_1::check)
        .readOnly("checkTrigger", &Alien_1::checkTrigger)
        .field("ForceJoint", &Alien_1::ForceJoint)
        .field("Bullet", &Alien_1::Bullet)
        .field("Shot", &Alien_1::Shot)
        .readOnly("Shot_Souse", &Alien_1::Shot_Souse);

    registry.add<insSoldier>("insSoldier")
        .readOnly("Player", &insSoldier::Player)
        .field("Alien", &insSoldier::Alien)
        .field("MaxDist", &insSoldier::MaxDist);

    registry.add<Box>("Box")
        .readOnly("Player", &Box::Player)
        .field("Force", &Box::Force)
        .field("Distance", &Box::Distance)
        .field("BoxBroken", &Box::BoxBroken)
        .readOnly("FJ", &Box::FJ)
        .readOnly("Check", &Box::Check)
        .readOnly("CheckPlayer", &Box::CheckPlayer)
        .readOnly("Destory", &Box::Destory)
        .readOnly("TriggerCutter", &Box::TriggerCutter)
        .field("Kill", &Box::Kill)
        .field("SFX", &Box::SFX)
        .readOnly("Murder", &Box::Murder);

    registry.add<Beam>("Beam")
        .readOnly("Player", &Beam::Player)
        .field("Force", &Beam::Force)
        .field("Distance", &Beam::Distance)
        .field("BeamBroken", &Beam::BeamBroken)
        .readOnly("FJ", &Beam::FJ)
        .readOnly("Check", &Beam::Check)
        .readOnly("CheckPlayer", &Beam::CheckPlayer)
        .readOnly("Destory", &Beam::Destory)
        .field("Kill", &Beam::Kill)
        .field("SFX", &Beam::SFX)
        .readOnly("Murder", &Beam::Murder);

    registry.add<BarrelExplosion>("BarrelExplosion")
        .field("radius", &BarrelExplosion::radius)
        .field("power", &BarrelExplosion::power)
        .field("Layer", &BarrelExplosion::Layer)
        .field("SFX", &BarrelExplosion::SFX)
        .readOnly("Sound", &BarrelExplosion::Sound)
        .field("Clip", &BarrelExplosion::Clip)
        .readOnly("Car", &BarrelExplosion::Car)
        .readOnly("check", &BarrelExplosion::check)
        .field("anim", &BarrelExplosion::anim);
}

}  // namespace game
