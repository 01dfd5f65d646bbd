#include "actors/box.h"

#include "actors/breakable_parts.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/game_context.h"
#include "platform/scene.h"

namespace game {

namespace {
constexpr float kWaitAfterCut = 0.2f;
constexpr float kWaitAfterBreak = 1;
}  // namespace

void Box::onStart() {
    Murder = breakable::makeBreakSound(*this, Kill, SFX, "crate");
    if (auto* car = scene().findWithTag("Car")) Player = car->ref();
    else runtime().log().write("warning: crate '" + object().name() + "' finds no car; it stays frozen");
    FJ = breakable::weldPieces(*this, BoxBroken, Force, "crate");
    breakable::simulate(object(), {}, false);
    // Frozen and whole, it has nothing to do each frame until the car comes near.
    if (!breakable::anyWeldGone(FJ)) breakable::waitForCar(*this, Player, Distance);
}

void Box::onFrame() {
    for (const auto& weld : FJ)
        if (!weld && Check) startSequence(LayerStop());  // its first step clears Check: one break, one sequence
    breakable::followCar(object(), Player, BoxBroken, Distance, kLeftBehind, CheckPlayer, Destory);
}

void Box::onTriggerBegin(cr::GameObject& other) {
    if (other.tag() != "Cutter") return;
    TriggerCutter = true;
    startSequence(LayerStop());
}

cr::Sequence Box::LayerStop() {
    Check = false;
    if (Murder) Murder->play();
    if (auto* picture = object().getComponent<cr::SpriteRenderer>()) picture->setEnabled(false);
    if (auto* collider = object().getComponent<cr::BoxCollider>()) collider->setTrigger(true);
    breakable::removeWelds(FJ);
    co_await cr::WaitSeconds{TriggerCutter ? kWaitAfterCut : kWaitAfterBreak};
    breakable::putOnLayer(object(), BoxBroken, kDebrisLayer);
}

}  // namespace game
