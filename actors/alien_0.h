#pragma once
// Alien_0: the walking alien. A torso with five hinged parts that rolls on a motor-driven walking body
// (`Move`). It hangs frozen until the car comes within `Distance`, then walks towards it; a strike, a broken
// part joint, a gun hit or the cutter kills it, and it falls apart as a limp ragdoll whose parts move to the
// dead-alien layer and, once it lies on the ground, to the debris layer. Once the car is 9 m past it, it
// freezes again. It never leaves the scene.
#include <vector>

#include "actors/alien_state.h"
#include "actors/targets.h"
#include "platform/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigid_body.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace cr {
class Registry;
}

namespace game {

class Alien_0 : public cr::Component, public Shootable, public Cuttable, public Blastable, public AlienState {
public:
    // The type as scenes name it, with its fields.
    static void describe(cr::Registry& registry);
    // How far past the alien (in x) the car must be before the alien freezes again.
    static constexpr float kLeftBehind = 9;

    // --- set in the scene ---
    std::vector<cr::ObjectRef> PartBody = std::vector<cr::ObjectRef>(11);  // parts; 0..4 are hinged to the body
    std::vector<cr::Ref<cr::HingeJoint>> HJ = std::vector<cr::Ref<cr::HingeJoint>>(11);  // the part hinges
    float Distance = 0;                          // the car wakes the alien from this far ahead
    cr::ObjectRef Move;                          // the walking body
    std::vector<cr::AudioClipName> Kill;         // kill sounds; index 0 is never drawn
    cr::MixerGroupName SFX;
    float ForceJoint = 0;                        // break force of the part hinges
    cr::ObjectRef Bullet;                        // kept for the scene; not used
    cr::AudioClipName Shot;

    void onStart() override;
    void onFrame() override;
    void onCollisionBegin(const cr::Contact& contact) override;
    void onTriggerBegin(cr::GameObject& other) override;
    // The car's gun hits this alien: while it is alive and whole and the gun has a bullet, one bullet is
    // spent, the first joint is cleared (the next break check kills) and the shot sounds. False when nothing
    // happened. The alien's own trigger and the gun zone both come here, so one alien costs one bullet.
    bool takeShot(Magazine& gun) override;
    // The blade whirrs against its body, alive or dead; a blast pushes its body (the parts are not touched).
    bool bladeSings() const override { return true; }
    void takeBlast(const Blast& blast) override { blast.push(object()); }

    // The cutter's cut: limp and on the dead layer now, on the debris layer 0.3 s later.
    cr::Sequence Cutter();

    // --- what the code fills itself, read only (the same values are in reports; the rest in AlienState) ---
    bool awake() const { return CheckPlayer; }   // the car has come within Distance
    bool leftBehind() const { return Destory; }  // frozen again behind the car

private:
    // --- state the code fills itself (reported, not set from data; the rest in AlienState) ---
    bool CheckPlayer = false;  // activated
    bool Destory = false;      // frozen again behind the car

    static constexpr int kHingedParts = 5;
    static constexpr float kWalkSpeed = 600;   // deg/s of the walking body
    static constexpr float kWalkTorque = 600;  // N·m

    void makeSounds();
    bool anyJointEmpty() const;
    void hingeParts();
    void hingeMove();
    void limp();
    void putOnLayer(int layer);
    void simulate(bool on, bool withMove);
    void setAnimator(bool on);
};

}  // namespace game
