/*
 * Turns the first contact with a barrel striker into one explosion. onCollisionBegin starts Exp,
 * which clears `check` and pushes the surroundings through blast before its first wait, then
 * sound, animation and the hidden picture follow. The barrel object itself stays in the scene, so
 * the sequence can still move it to the debris layer.
 */
#include "actors/barrel_explosion.h"

#include "actors/actor_kit.h"
#include "actors/proximity_watch.h"
#include "actors/targets.h"
#include "level/names.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/animator.h"
#include "platform/render/sprite_renderer.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/registry.h"

namespace game {

namespace {
constexpr float kDebrisAfter = 0.3f;
}  // namespace

void BarrelExplosion::onStart() {
    Car = ProximityWatch::carFor(*this, "barrel");
    Sound = kit::addSound(*this, Clip, SFX);
    auto* flash = anim ? anim->getComponent<cr::SpriteRenderer>() : nullptr;
    if (flash) flash->setRenderingLayerMask(kExplosionRenderingLayers);
    else runtime().log().write("error: barrel '" + object().name() + "' has no explosion object with a sprite");
}

void BarrelExplosion::onCollisionBegin(const cr::Contact& contact) {
    // `check` makes the explosion happen once; later contacts end here.
    if (!contact.other || !check || !isBarrelStriker(*contact.other)) return;
    startSequence(Exp());  // the blast runs at once
    if (Sound) Sound->play();
    if (auto* animator = anim ? anim->getComponent<cr::Animator>() : nullptr) animator->setEnabled(true);
    if (auto* picture = object().getComponent<cr::SpriteRenderer>()) picture->setEnabled(false);
}

cr::Sequence BarrelExplosion::Exp() {
    // Cleared before the blast, so a contact that follows from the push finds the barrel already
    // spent.
    check = false;
    blast();
    co_await cr::WaitSeconds{kDebrisAfter};
    // The barrel is moved separately below, so it reaches the debris layer even without a group.
    if (auto* group = object().parent()) group->setLayer(layers::kDebris);
    object().setLayer(layers::kDebris);
}

void BarrelExplosion::blast() {
    auto* world = scene().system<cr::PhysicsWorld>();
    if (!world) return;
    const auto at = object().position();
    const cr::Vec2 c{at.x, at.y};
    // Every collider found asks its own object once: an object with two colliders is pushed twice.
    for (cr::Collider* collider : world->overlapCircle(c, radius, Layer)) {
        // A target pushed earlier in this loop may have lost its colliders since the search, so
        // each is tested again.
        if (!collider || collider->gone()) continue;
        // Only the collider's own object is asked, not its parent; one without a Blastable is left
        // alone. This class is not Blastable, so a neighbouring barrel needs a striking contact to
        // go off.
        if (auto* target = collider->object().getComponent<Blastable>()) target->takeBlast(Blast{c, power});
    }
}

void BarrelExplosion::Updata() {
    if (CarReach::past(Car, object().position().x, kRemoveBehind)) Dest();
}

// Without a group nothing is removed, not even the barrel.
void BarrelExplosion::Dest() {
    if (auto* group = object().parent()) scene().destroy(*group);
}

void BarrelExplosion::describe(cr::Registry& registry) {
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
