#pragma once
// What crates and beams share: a main body welded to its piece bodies, frozen and woken together, and a
// break sound drawn once. Each holder (Box, Beam) keeps its own fields and calls these.
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics/joints.h"
#include "platform/ref.h"

namespace game::breakable {

// Adds the break sound to the owner's object: Kill[r] with r drawn from 1 to n - 1, silent until played, no loop.
cr::Ref<cr::AudioSource> makeBreakSound(cr::Component& owner, const std::vector<cr::AudioClipName>& kill,
                                        const cr::MixerGroupName& group, const std::string& what);

// One weld per piece on the owner's object, holding each piece where the scene put it; each piece's body is switched
// off. A piece without a rigid body gets an empty slot and a log line.
std::vector<cr::Ref<cr::FixedJoint>> weldPieces(cr::Component& owner, const std::vector<cr::ObjectRef>& pieces,
                                                float breakForce, const std::string& what);

// Whether any slot no longer holds its weld.
bool anyWeldGone(const std::vector<cr::Ref<cr::FixedJoint>>& welds);

// Takes off every weld still holding.
void removeWelds(const std::vector<cr::Ref<cr::FixedJoint>>& welds);

// The main body and every piece's body on or off.
void simulate(cr::GameObject& self, const std::vector<cr::ObjectRef>& pieces, bool on);

// Wakes the whole group once the car comes within `distance` ahead of it and freezes it again once the car
// is `leftBehind` past it; each happens once (the flags stay set).
void followCar(cr::GameObject& self, const cr::ObjectRef& car, const std::vector<cr::ObjectRef>& pieces,
               float distance, float leftBehind, bool& woken, bool& frozen);

// Holds back the owner's per-frame step until the car comes near (see ProximityWatch).
void waitForCar(cr::Component& owner, const cr::ObjectRef& car, float distance);

// The main object and every piece onto `layer`.
void putOnLayer(cr::GameObject& self, const std::vector<cr::ObjectRef>& pieces, int layer);

}  // namespace game::breakable
