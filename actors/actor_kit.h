#pragma once
// What the world actors share besides following the car (proximity_watch.h): their one-shot sounds and the
// kill clip drawn for them, moving a group of objects between collision layers, switching a group's bodies
// on and off, and going limp when an alien dies.
#include <span>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigid_body.h"
#include "platform/ref.h"

namespace game::kit {

// A cut alien's parts lie on the dead-alien layer this long before they settle onto the debris layer.
inline constexpr float kCutSettleSeconds = 0.3f;

// Draws the actor's kill (or break) clip once: Kill[r] with r from 1 to n − 1, so the first clip of the list
// is never used. With fewer than two clips an error names the actor and the clip stays empty.
cr::AudioClipName pickKillClip(cr::Component& actor, const std::vector<cr::AudioClipName>& kill,
                               std::string_view what);

// A sound on the actor's object that plays once when asked: no loop, silent until played.
cr::Ref<cr::AudioSource> addSound(cr::Component& actor, const cr::AudioClipName& clip, const cr::MixerGroupName& group);

// The rigid body on `object`, or null (also for an empty reference).
cr::RigidBody* bodyOf(const cr::ObjectRef& object);

// Every object of the group (empty references are skipped) onto `layer`.
void putOnLayer(std::span<const cr::ObjectRef> group, int layer);

// The bodies of every object of the group on or off.
void setSimulated(std::span<const cr::ObjectRef> group, bool on);

// A dead alien goes limp: its walking body leaves the scene, its torso may turn, its animation stops and the
// motors that held its pose let go.
void goLimp(cr::Component& alien, const cr::ObjectRef& walkingBody, const cr::Ref<cr::RigidBody>& torso,
            std::span<cr::HingeJoint* const> poseMotors);

}  // namespace game::kit
