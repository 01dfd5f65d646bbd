/*
 * Builds the list of clips, pairing each file name and loop flag with a function that renders the
 * sound; nothing is rendered until a caller invokes make.
 */
#include "tools/synth/catalogue.h"

#include "tools/synth/effects.h"
#include "tools/synth/music.h"

namespace cr::synth {

std::vector<ClipRecipe> clipCatalogue() {
    std::vector<ClipRecipe> clips{
        {"engine_loop.wav", true, engineLoop},
        {"turbo.wav", true, turboLoop},
        {"blade.wav", true, bladeLoop},
        {"shot.wav", false, gunShot},
        {"explosion.wav", false, barrelExplosion},
        {"ui_click.wav", false, uiClick},
        {"coin.wav", false, coinChime},
        {"menu_music.wav", true, menuMusic},
    };
    // The lambdas run after this loop has ended, so each keeps its own copy of v; a captured
    // reference would dangle.
    for (int v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v);
        clips.push_back({"crate_break_" + n + ".wav", false, [v] { return crateBreak(v); }});
        clips.push_back({"alien_squeal_" + n + ".wav", false, [v] { return alienSqueal(v); }});
    }
    // The track number goes into both the name and the recipe, so music_0.wav holds levelMusic(0).
    for (int t = 0; t < kLevelTracks; ++t)
        clips.push_back({"music_" + std::to_string(t) + ".wav", true, [t] { return levelMusic(t); }});
    return clips;
}

}  // namespace cr::synth
