#include "actors/ins_soldier.h"

#include "actors/proximity_watch.h"
#include "platform/object.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace game {

void insSoldier::onStart() {
    cr::GameObject* car = scene().findWithTag("Car");
    Player = car ? car->ref() : cr::ObjectRef{};
    // Nothing to do until the car comes within reach.
    ProximityWatch::of(scene()).holdUntil(*this, Player, object().position().x - MaxDist);
}

void insSoldier::onFrame() {
    if (!Player) return;
    const cr::Vec3 at = object().position();
    if (!(Player->position().x > at.x - MaxDist)) return;
    if (Alien.empty())
        runtime().log().write("insSoldier '" + object().path() + "': no template to copy");
    else
        cr::instantiateTemplate(scene(), Alien, {at.x, at.y, 0});
    scene().destroy(object());
}

}  // namespace game
