#pragma once
// Breakable: what a crate and a beam are. One intact body welded to its pieces; frozen until the car comes
// within `Distance`, it bursts when a weld breaks under force (a crate also when the car's cutter touches
// it): the picture goes, the intact body's collider becomes a trigger, the pieces fall loose with a break
// sound drawn once, and a moment later they settle onto the debris layer. Frozen again once the car is far
// enough past. It never leaves the scene. Its pieces are loose parts (loose_part.h) from the start: the
// blade whirrs against them and a blast pushes them. `Box` and `Beam` (box.h, beam.h) say only how they differ.
#include <vector>

#include "actors/targets.h"
#include "platform/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace cr {
template <class T>
class TypeBuilder;
}

namespace game {

class Breakable : public cr::Component, public BarrelStriker {
public:
    // --- set in the scene ---
    float Force = 0;                         // break force of every weld
    float Distance = 0;                      // the car wakes it from this far ahead
    std::vector<cr::ObjectRef> Pieces;       // each with its own rigid body ("BoxBroken", "BeamBroken" in scenes)
    std::vector<cr::AudioClipName> Kill;     // break sounds; index 0 is never drawn
    cr::MixerGroupName SFX;

    void onStart() override;
    void onFrame() override;
    void onTriggerBegin(cr::GameObject& other) override;
    // Its body, pushed into a barrel, sets the barrel off (once broken its collider is a trigger and strikes
    // nothing).
    bool setsOffBarrel() const override { return true; }

    // The break: picture off, intact collider a trigger, pieces loose and sounding now; on the debris layer
    // a moment later (0.2 s after a cut, else 1 s).
    cr::Sequence LayerStop();

    // --- what the code fills itself, read only (the same values are in reports) ---
    const cr::ObjectRef& car() const { return Player; }
    bool awake() const { return CheckPlayer; }   // the car has come within Distance
    bool leftBehind() const { return Destory; }  // frozen again behind the car
    bool intact() const { return Check; }
    bool cutterTouched() const { return TriggerCutter; }  // kept for good; crates only
    // One weld per piece; an empty slot is a broken weld.
    const std::vector<cr::Ref<cr::FixedJoint>>& pieceWelds() const { return FJ; }
    const cr::Ref<cr::AudioSource>& killSound() const { return Murder; }  // plays the break clip drawn at start-up

protected:
    struct Kind {
        const char* what;  // for log lines: "crate", "beam"
        float leftBehind;  // how far past it (in x) the car must be before it freezes again
        bool cutBreaks;    // whether the car's cutter breaks it
    };
    explicit Breakable(Kind kind) : kind_(kind) {}

    // The fields a crate and a beam share, described once for both (breakable_fields.cpp, for Box and Beam);
    // the pieces keep each scene's own name.
    template <class T>
    static void describeShared(cr::TypeBuilder<T>&& type, const char* piecesName, bool withCutter);

    // The intact body's collider, made a trigger when it breaks.
    virtual cr::Collider* intactCollider() = 0;

private:
    // --- state the code fills itself (reported, not set from data) ---
    cr::ObjectRef Player;                    // the car
    std::vector<cr::Ref<cr::FixedJoint>> FJ; // one weld per piece; an empty slot is a broken weld
    bool Check = true;                       // not broken yet
    bool CheckPlayer = false;                // activated
    bool Destory = false;                    // frozen again behind the car
    bool TriggerCutter = false;              // the cutter has touched it (kept for good; crates only)
    cr::Ref<cr::AudioSource> Murder;

    Kind kind_;

    void weldPieces();
    bool anyWeldGone() const;
    void removeWelds();
    void simulate(bool on);
    void putOnLayer(int layer);
};

}  // namespace game
