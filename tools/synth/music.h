#pragma once
// The game's music: three upbeat level tracks and a calmer menu track, each a seamless stereo loop.
#include "tools/synth/clip.h"

namespace cr::synth {

inline constexpr int kLevelTracks = 3;

Clip levelMusic(int index);  // 0..kLevelTracks-1
Clip menuMusic();

}  // namespace cr::synth
