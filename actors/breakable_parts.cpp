/*
 * Does the work of a welded group on state that the caller keeps. The vector returned by
 * weldPieces is what anyWeldGone and removeWelds read later, and the two flags handed to followCar
 * are its only memory between calls. Bodies are switched off piece by piece while welding and
 * switched together by simulate afterwards.
 */
#include "actors/breakable_parts.h"

#include <string>

#include "actors/proximity_watch.h"
#include "platform/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/random.h"
#include "platform/game_context.h"

namespace game::breakable {

namespace {
cr::RigidBody* bodyOf(const cr::ObjectRef& piece) { return piece ? piece->getComponent<cr::RigidBody>() : nullptr; }
}  // namespace

cr::Ref<cr::AudioSource> makeBreakSound(cr::Component& owner, const std::vector<cr::AudioClipName>& kill,
                                        const cr::MixerGroupName& group, const std::string& what) {
    cr::GameObject& self = owner.object();
    auto* source = self.addComponent<cr::AudioSource>();
    const int n = static_cast<int>(kill.size());
    // The upper bound is exclusive: three clips give index 1 or 2, and two clips give index 1 each
    // time. With fewer, the source is still created and returned, but without a clip.
    if (n >= 2) source->setClip(kill[owner.runtime().random().range(1, n)]);
    else owner.runtime().log().write("error: " + what + " '" + self.name() + "' needs at least two Kill clips");
    source->setLoop(false);
    source->setOutputGroup(group);
    return self.refTo(source);
}

std::vector<cr::Ref<cr::FixedJoint>> weldPieces(cr::Component& owner, const std::vector<cr::ObjectRef>& pieces,
                                                float breakForce, const std::string& what) {
    cr::GameObject& self = owner.object();
    // Starts with one empty slot per piece, so indexes match even when a piece is skipped.
    std::vector<cr::Ref<cr::FixedJoint>> welds(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        cr::RigidBody* piece = bodyOf(pieces[i]);
        if (!piece) {
            owner.runtime().log().write("error: " + what + " '" + self.name() + "': piece " + std::to_string(i) +
                                       " is missing or has no rigid body");
            continue;
        }
        auto* weld = self.addComponent<cr::FixedJoint>();
        weld->setConnectedBody(piece);
        weld->setAutoConfigureConnectedAnchor(true);  // the piece stays where the scene put it
        const auto at = pieces[i]->localPosition();
        weld->setAnchor({at.x, at.y});
        weld->setBreakForce(breakForce);
        welds[i] = self.refTo(weld);
        // Switched off only once welded; simulate(true) switches it on again.
        piece->setSimulated(false);
    }
    return welds;
}

// A slot left empty by weldPieces counts as gone too, so a piece without a body reads as a break
// from the start.
bool anyWeldGone(const std::vector<cr::Ref<cr::FixedJoint>>& welds) {
    for (const auto& weld : welds)
        if (!weld) return true;
    return false;
}

void removeWelds(const std::vector<cr::Ref<cr::FixedJoint>>& welds) {
    for (const auto& weld : welds)
        if (weld) weld->remove();
}

void simulate(cr::GameObject& self, const std::vector<cr::ObjectRef>& pieces, bool on) {
    if (auto* own = self.getComponent<cr::RigidBody>()) own->setSimulated(on);
    for (const auto& piece : pieces)
        if (auto* body = bodyOf(piece)) body->setSimulated(on);
}

// Unlike simulate, this also reaches pieces that have no rigid body.
void putOnLayer(cr::GameObject& self, const std::vector<cr::ObjectRef>& pieces, int layer) {
    self.setLayer(layer);
    for (const auto& piece : pieces)
        if (piece) piece->setLayer(layer);
}

void waitForCar(cr::Component& owner, const cr::ObjectRef& car, float distance) {
    // For an owner at x 100 and distance 20 this passes 80. The watch takes off its margin of 2
    // and gives the step back past 78, leaving the exact test to followCar.
    ProximityWatch::of(owner.scene()).holdUntil(owner, car, owner.object().position().x - distance);
}

void followCar(cr::GameObject& self, const cr::ObjectRef& car, const std::vector<cr::ObjectRef>& pieces,
               float distance, float leftBehind, bool& woken, bool& frozen) {
    if (!car) return;
    const float carX = car->position().x;
    const float x = self.position().x;
    // The comparison is strict: at x 100 with distance 20, a car at exactly 80 does not wake the
    // group yet.
    if (carX > x - distance && !woken) {
        woken = true;
        simulate(self, pieces, true);
    }
    // Tested after the wake, so a car that is beyond both limits in one call leaves the group
    // frozen with both flags set.
    if (carX > x + leftBehind && !frozen) {
        frozen = true;
        simulate(self, pieces, false);
    }
}

}  // namespace game::breakable
