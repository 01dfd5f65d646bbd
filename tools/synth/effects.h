#pragma once
// The game's sound effects. Loops are exactly periodic; one-shots start and end at silence.
#include "tools/synth/clip.h"

namespace cr::synth {

// Loops (loop_effects.cpp).
Clip engineLoop();  // motor hum, 1 s; the game raises its pitch 1..2 with speed
Clip turboLoop();   // jet roar, 1 s
Clip bladeLoop();   // spinning saw-blade buzz, 0.6 s

// One-shots (hit_effects.cpp, voice_effects.cpp).
Clip gunShot();
Clip barrelExplosion();
Clip crateBreak(int variant);   // 0..2
Clip alienSqueal(int variant);  // 0..2
Clip uiClick();
Clip coinChime();

}  // namespace cr::synth
