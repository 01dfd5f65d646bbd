#pragma once
// Box: a breakable crate. One intact body welded to its pieces; frozen until the car comes within
// `Distance`, it bursts when a weld breaks under force or the car's cutter touches it: the picture goes,
// the pieces fall loose with a break sound and settle onto the debris layer. Frozen again once the car is
// 9 m past. It never leaves the scene.
#include <vector>

#include "platform/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/physics/joints.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace game {

class Box : public cr::Component {
public:
    static constexpr int kDebrisLayer = 13;
    // How far past the crate (in x) the car must be before the crate freezes again.
    static constexpr float kLeftBehind = 9;

    cr::ObjectRef Player;                    // the car, found by tag
    float Force = 0;                         // break force of every weld
    float Distance = 0;                      // the car wakes the crate from this far ahead
    std::vector<cr::ObjectRef> BoxBroken;    // the pieces, each with its own rigid body
    std::vector<cr::Ref<cr::FixedJoint>> FJ; // one weld per piece; an empty slot is a broken weld
    bool Check = true;                       // not broken yet
    bool CheckPlayer = false;                // activated
    bool Destory = false;                    // frozen again behind the car
    bool TriggerCutter = false;              // the cutter has touched it (kept for good)
    std::vector<cr::AudioClipName> Kill;     // break sounds; index 0 is never drawn
    cr::MixerGroupName SFX;
    cr::Ref<cr::AudioSource> Murder;

    void onStart() override;
    void onFrame() override;
    void onTriggerBegin(cr::GameObject& other) override;

    // The break: picture off, main collider a trigger, pieces loose and sounding now; on the debris layer
    // a moment later (0.2 s after a cut, else 1 s).
    cr::Sequence LayerStop();
};

}  // namespace game
