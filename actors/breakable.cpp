/*
 * Runs a breakable from frozen to burst. onStart welds the pieces, switches the bodies off and
 * hands the frame step to the proximity watch; onFrame then looks for lost welds and switches the
 * bodies with the car's position. A lost weld and a cutter touch both lead to LayerStop, where
 * Check turns false and stays so.
 */
#include "actors/breakable.h"

#include <string>

#include "actors/actor_kit.h"
#include "actors/loose_part.h"
#include "actors/proximity_watch.h"
#include "level/names.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/game_context.h"
#include "platform/scene.h"

namespace game {

namespace {
constexpr float kWaitAfterCut = 0.2f;
constexpr float kWaitAfterBreak = 1;
}  // namespace

void Breakable::onStart() {
    Murder = kit::addSound(*this, kit::pickKillClip(*this, Kill, kind_.what), SFX);
    Player = ProximityWatch::carFor(*this, kind_.what);
    LoosePart::markAll(Pieces);
    weldPieces();
    // An object without a body of its own is accepted; only its pieces are then frozen and woken.
    if (auto* own = object().getComponent<cr::RigidBody>()) own->setSimulated(false);
    // Frozen and whole, it has nothing to do each frame until the car comes near.
    if (!anyWeldGone()) CarReach::waitFor(*this, Player, Distance);
}

void Breakable::onFrame() {
    for (const auto& weld : FJ)
        if (!weld && Check) startSequence(LayerStop());  // its first step clears Check: one break, one sequence
    // With Distance 20 and leftBehind 9, an object at x 100 wakes once the car is past 80 and
    // freezes once it is past 109.
    const auto reach = CarReach::follow(Player, object().position().x, Distance, kind_.leftBehind, CheckPlayer, Destory);
    if (reach.woke) simulate(true);
    // Comes after the wake, so if the car passes both thresholds within one frame the bodies end
    // up switched off.
    if (reach.leftBehind) simulate(false);
}

void Breakable::onTriggerBegin(cr::GameObject& other) {
    if (!kind_.cutBreaks || !other.compareTag(tags::kCutter)) return;
    // Set before the sequence starts, because LayerStop reads it to choose the shorter wait.
    TriggerCutter = true;
    startSequence(LayerStop());
}

cr::Sequence Breakable::LayerStop() {
    // Cleared before the welds are removed: onFrame would otherwise take the emptied slots for a
    // new break.
    Check = false;
    if (Murder) Murder->play();
    if (auto* picture = object().getComponent<cr::SpriteRenderer>()) picture->setEnabled(false);
    if (auto* collider = intactCollider()) collider->setTrigger(true);
    removeWelds();
    co_await cr::WaitSeconds{TriggerCutter ? kWaitAfterCut : kWaitAfterBreak};
    putOnLayer(layers::kDebris);
}

// One weld per piece, holding each piece where the scene put it, and each piece's body switched off. A piece
// without a rigid body gets an empty slot and a log line.
void Breakable::weldPieces() {
    // Sized up front so that slot i belongs to Pieces[i]; a skipped piece leaves its slot empty,
    // which anyWeldGone reports as a lost weld.
    FJ.assign(Pieces.size(), {});
    for (size_t i = 0; i < Pieces.size(); ++i) {
        cr::RigidBody* piece = kit::bodyOf(Pieces[i]);
        if (!piece) {
            runtime().log().write("error: " + std::string(kind_.what) + " '" + object().name() + "': piece " +
                                  std::to_string(i) + " is missing or has no rigid body");
            continue;
        }
        auto* weld = object().addComponent<cr::FixedJoint>();
        weld->setConnectedBody(piece);
        weld->setAutoConfigureConnectedAnchor(true);
        const auto at = Pieces[i]->localPosition();
        weld->setAnchor({at.x, at.y});
        weld->setBreakForce(Force);
        FJ[i] = object().refTo(weld);
        piece->setSimulated(false);
    }
}

// With no pieces the list is empty and this is false, so the object can still wait for the car.
bool Breakable::anyWeldGone() const {
    for (const auto& weld : FJ)
        if (!weld) return true;
    return false;
}

void Breakable::removeWelds() {
    for (const auto& weld : FJ)
        if (weld) weld->remove();
}

void Breakable::simulate(bool on) {
    if (auto* own = object().getComponent<cr::RigidBody>()) own->setSimulated(on);
    kit::setSimulated(Pieces, on);
}

void Breakable::putOnLayer(int layer) {
    object().setLayer(layer);
    kit::putOnLayer(Pieces, layer);
}

}  // namespace game
