/*
 * Waits for the car, then replaces the marker with a copy of its template within a single frame
 * step.
 */
#include "actors/ins_soldier.h"

#include "actors/proximity_watch.h"
#include "platform/object.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/registry.h"

namespace game {

void insSoldier::onStart() {
    Player = ProximityWatch::carFor(*this, "soldier spawner");
    // Nothing to do until the car comes within reach.
    CarReach::waitFor(*this, Player, MaxDist);
}

void insSoldier::onFrame() {
    const cr::Vec3 at = object().position();
    // At x 100 with MaxDist 25 the car must be past 75, but the watch returns the step from 73, so
    // this can fail for some frames first. Without a car it stays false and nothing is created.
    if (!CarReach::within(Player, at.x, MaxDist)) return;
    if (Alien.empty())
        runtime().log().write("insSoldier '" + object().path() + "': no template to copy");
    else
        cr::instantiateTemplate(scene(), Alien, {at.x, at.y, 0});
    // Runs with an empty template as well, so the log line appears once rather than every frame.
    scene().destroy(object());
}

void insSoldier::describe(cr::Registry& registry) {
    registry.add<insSoldier>("insSoldier")
        .readOnly("Player", &insSoldier::Player)
        .field("Alien", &insSoldier::Alien)
        .field("MaxDist", &insSoldier::MaxDist);
}

}  // namespace game
