#pragma once
// BarrelExplosion: the explosive barrel. Struck by the car or by an intact crate, beam or barrel, it goes off
// once: sound, explosion animation, its picture gone, and a blast that pushes every crate piece and alien
// within `radius` away from its centre. A moment later the barrel and its group move to the debris layer.
#include <cstdint>

#include "actors/targets.h"
#include "platform/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace cr {
class Registry;
}

namespace game {

class BarrelExplosion : public cr::Component, public BarrelStriker {
public:
    // The type as scenes name it, with its fields.
    static void describe(cr::Registry& registry);
    // The explosion sprite's rendering layers (bits 2, 5 and 6).
    static constexpr uint32_t kExplosionRenderingLayers = 100;
    // How far past the barrel (in x) the car must be before `Updata` removes the group.
    static constexpr float kRemoveBehind = 15;

    float radius = 5;                // blast radius, world units
    float power = 10;                // push per world unit of distance from the centre
    uint32_t Layer = 0;              // collision layers the blast searches (bit n = layer n)
    cr::MixerGroupName SFX;
    cr::AudioClipName Clip;          // explosion sound
    cr::ObjectRef anim;              // the explosion: a sprite and an animator, switched on when it goes off

    void onStart() override;
    void onCollisionBegin(const cr::Contact& contact) override;
    // A drum knocked into another barrel sets that one off too, whether or not it has gone off itself.
    bool setsOffBarrel() const override { return true; }

    // The blast now, the barrel and its group on the debris layer 0.3 s later.
    cr::Sequence Exp();

    // Removal behind the car: Updata calls Dest once the car is 15 m past. Nothing in the game runs them;
    // they are kept for a level that wants barrels gone behind the car.
    void Updata();
    void Dest();

    // --- what the code fills itself, read only (the same values are in reports) ---
    bool intact() const { return check; }  // not exploded yet
    const cr::Ref<cr::AudioSource>& explosionSound() const { return Sound; }

private:
    // --- state the code fills itself (reported, not set from data) ---
    cr::Ref<cr::AudioSource> Sound;  // plays Clip
    cr::ObjectRef Car;               // the car, found by tag
    bool check = true;               // not exploded yet

    void blast();
};

}  // namespace game
