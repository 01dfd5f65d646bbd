/*
 * Small helpers that give actors their one-shot sounds and let the aliens change layer, freeze,
 * wake and die. They keep no state and work only on the actor or group handed in. Empty references
 * in a group are skipped without a report, so an alien with missing parts can still pass through.
 */
#include "actors/actor_kit.h"

#include <string>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/render/animator.h"
#include "platform/game_context.h"
#include "platform/scene.h"

namespace game::kit {

cr::AudioClipName pickKillClip(cr::Component& actor, const std::vector<cr::AudioClipName>& kill,
                               std::string_view what) {
    const int n = static_cast<int>(kill.size());
    // The upper bound is excluded: with three clips the index is 1 or 2, with two it can only be
    // 1.
    if (n >= 2) return kill[static_cast<size_t>(actor.runtime().random().range(1, n))];
    actor.runtime().log().write("error: " + std::string(what) + " '" + actor.object().name() +
                                "' needs at least two Kill clips");
    return {};
}

cr::Ref<cr::AudioSource> addSound(cr::Component& actor, const cr::AudioClipName& clip,
                                  const cr::MixerGroupName& group) {
    auto* source = actor.object().addComponent<cr::AudioSource>();
    source->setClip(clip);
    source->setLoop(false);
    source->playOnStart = false;
    source->setOutputGroup(group);
    return actor.object().refTo(source);
}

cr::RigidBody* bodyOf(const cr::ObjectRef& object) { return object ? object->getComponent<cr::RigidBody>() : nullptr; }

void putOnLayer(std::span<const cr::ObjectRef> group, int layer) {
    for (const auto& o : group)
        if (o) o->setLayer(layer);
}

void setSimulated(std::span<const cr::ObjectRef> group, bool on) {
    for (const auto& o : group)
        if (auto* body = bodyOf(o)) body->setSimulated(on);
}

// Can run twice for one alien, because a cut leaves `check` set and a later strike goes limp
// again. Hence the tests on every reference; joints that have broken arrive here as null.
void goLimp(cr::Component& alien, const cr::ObjectRef& walkingBody, const cr::Ref<cr::RigidBody>& torso,
            std::span<cr::HingeJoint* const> poseMotors) {
    if (walkingBody) alien.scene().destroy(*walkingBody);
    if (torso) torso->setConstraints(cr::BodyConstraints::None);
    if (auto* animator = alien.object().getComponent<cr::Animator>()) animator->setEnabled(false);
    for (auto* joint : poseMotors)
        if (joint) joint->setUseMotor(false);
}

}  // namespace game::kit
