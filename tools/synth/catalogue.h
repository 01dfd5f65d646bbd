#pragma once
// Every clip the game loads, by file name, with the recipe that makes it.
#include <functional>
#include <string>
#include <vector>

#include "tools/synth/clip.h"

namespace cr::synth {

struct ClipRecipe {
    std::string fileName;
    bool loops = false;  // played looping by the game: must join seamlessly
    std::function<Clip()> make;
};

std::vector<ClipRecipe> clipCatalogue();

}  // namespace cr::synth
