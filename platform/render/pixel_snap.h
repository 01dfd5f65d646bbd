#pragma once
// A texture whose size is within a pixel of the drawn size (a raster made for exactly this size) is drawn
// pixel for pixel at a whole-pixel position: as crisp as it gets, and the software renderer's fast copy
// instead of a filtered stretch.
#include <cmath>

#include <SDL.h>

namespace cr {

inline SDL_FRect pixelSnapped(const SDL_FRect& dst, SDL_Texture* texture) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    if (std::fabs(static_cast<float>(w) - dst.w) >= 1 || std::fabs(static_cast<float>(h) - dst.h) >= 1) return dst;
    return {std::round(dst.x), std::round(dst.y), static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace cr
