#include "actors/beam.h"

#include "actors/breakable_parts.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite_renderer.h"
#include "platform/game_context.h"
#include "platform/scene.h"

namespace game {

namespace {
constexpr float kWaitAfterBreak = 1;
}  // namespace

void Beam::onStart() {
    Murder = breakable::makeBreakSound(*this, Kill, SFX, "beam");
    if (auto* car = scene().findWithTag("Car")) Player = car->ref();
    else runtime().log().write("warning: beam '" + object().name() + "' finds no car; it stays frozen");
    FJ = breakable::weldPieces(*this, BeamBroken, Force, "beam");
    breakable::simulate(object(), {}, false);
    // Frozen and whole, it has nothing to do each frame until the car comes near.
    if (!breakable::anyWeldGone(FJ)) breakable::waitForCar(*this, Player, Distance);
}

void Beam::onFrame() {
    for (const auto& weld : FJ)
        if (!weld && Check) startSequence(LayerStop());  // its first step clears Check: one break, one sequence
    breakable::followCar(object(), Player, BeamBroken, Distance, kLeftBehind, CheckPlayer, Destory);
}

cr::Sequence Beam::LayerStop() {
    Check = false;
    if (Murder) Murder->play();
    if (auto* picture = object().getComponent<cr::SpriteRenderer>()) picture->setEnabled(false);
    if (auto* collider = object().getComponent<cr::CapsuleCollider>()) collider->setTrigger(true);
    breakable::removeWelds(FJ);
    co_await cr::WaitSeconds{kWaitAfterBreak};
    breakable::putOnLayer(object(), BeamBroken, kDebrisLayer);
}

}  // namespace game
