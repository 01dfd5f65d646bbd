#pragma once
// Beam: a breakable beam. One intact body welded to its pieces; frozen until the car comes within
// `Distance`, it bursts when a weld breaks under force (the cutter alone does nothing to it): the picture
// goes, the pieces fall loose with a break sound and settle onto the debris layer a second later. Frozen
// again once the car is 6 m past. It never leaves the scene.
#include <vector>

#include "platform/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/physics/joints.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace game {

class Beam : public cr::Component {
public:
    static constexpr int kDebrisLayer = 13;
    // How far past the beam (in x) the car must be before the beam freezes again.
    static constexpr float kLeftBehind = 6;

    cr::ObjectRef Player;                    // the car, found by tag
    float Force = 0;                         // break force of every weld
    float Distance = 0;                      // the car wakes the beam from this far ahead
    std::vector<cr::ObjectRef> BeamBroken;    // the pieces, each with its own rigid body
    std::vector<cr::Ref<cr::FixedJoint>> FJ; // one weld per piece; an empty slot is a broken weld
    bool Check = true;                       // not broken yet
    bool CheckPlayer = false;                // activated
    bool Destory = false;                    // frozen again behind the car
    std::vector<cr::AudioClipName> Kill;     // break sounds; index 0 is never drawn
    cr::MixerGroupName SFX;
    cr::Ref<cr::AudioSource> Murder;

    void onStart() override;
    void onFrame() override;

    // The break: picture off, main collider a trigger, pieces loose and sounding now; on the debris layer
    // a second later.
    cr::Sequence LayerStop();
};

}  // namespace game
