/*
 * Tells the registry about the actor types, pairing each name string with a pointer to the member
 * that holds the value. Values set in scenes go in through field, while state the code fills
 * itself goes in through readOnly. Crates and beams pass through one shared helper, and the other
 * types are listed directly.
 */
#include "actors/register_actors.h"

#include "actors/alien_0.h"
#include "actors/alien_1.h"
#include "actors/barrel_explosion.h"
#include "actors/beam.h"
#include "actors/box.h"
#include "actors/ins_soldier.h"
#include "platform/registry.h"

namespace game {

namespace {
// A crate's and a beam's fields, the same on both; the pieces keep each scene's own field name.
template <class T>
void breakableFields(cr::TypeBuilder<T>&& type, const char* piecesName, bool withCutter) {
    // &Breakable::Force has the type float Breakable::*, although the builder is for T. The cast
    // turns it into float T::*, for example float Box::*, which is valid because T derives from
    // Breakable; V is deduced from each member.
    const auto of = []<class V>(V Breakable::*member) { return static_cast<V T::*>(member); };
    type.readOnly("Player", of(&Breakable::Player))
        .field("Force", of(&Breakable::Force))
        .field("Distance", of(&Breakable::Distance))
        .field(piecesName, of(&Breakable::Pieces))
        .readOnly("FJ", of(&Breakable::FJ))
        .readOnly("Check", of(&Breakable::Check))
        .readOnly("CheckPlayer", of(&Breakable::CheckPlayer))
        .readOnly("Destory", of(&Breakable::Destory));
    // The parameter has a name, so it can be used again in later statements; that lets this
    // optional entry sit between two chains on one builder.
    if (withCutter) type.readOnly("TriggerCutter", of(&Breakable::TriggerCutter));
    type.field("Kill", of(&Breakable::Kill))
        .field("SFX", of(&Breakable::SFX))
        .readOnly("Murder", of(&Breakable::Murder));
}
}  // namespace

// The compiler does not check a string against the member beside it, so a mismatched pair still
// builds. When renaming a member, keep its string if scenes use that name.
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

    // The head, elbow and thigh entries set from data each have read-only companions with related
    // names, such as HJhead or thigh_L_L. This type is given its reach as MaxDist, where Alien_0
    // has Distance.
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

    // insSoldier::describe lists the same three entries, so a change to one list has to be made in
    // the other to keep them equal.
    registry.add<insSoldier>("insSoldier")
        .readOnly("Player", &insSoldier::Player)
        .field("Alien", &insSoldier::Alien)
        .field("MaxDist", &insSoldier::MaxDist);

    // Both calls bind the same Pieces member, under the name each type's scenes use. The last
    // argument decides whether TriggerCutter is reported, which here is for Box only.
    breakableFields(registry.add<Box>("Box"), "BoxBroken", true);
    breakableFields(registry.add<Beam>("Beam"), "BeamBroken", false);

    // Sound, Car and check are reported only; the remaining entries, anim included, are set from
    // data.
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
