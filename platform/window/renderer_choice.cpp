/*
 * Turns renderer settings and OpenGL renderer strings into decisions by comparing lower-cased
 * text, so case does not matter. A setting must match as a whole, while a rasteriser's name may
 * stand anywhere in the string.
 */
#include "platform/window/renderer_choice.h"

#include <algorithm>
#include <cctype>

namespace cr {

static std::string lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so each byte goes in as
    // unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::optional<RendererMode> parseRendererMode(const std::string& text) {
    const std::string t = lower(text);
    if (t == "auto") return RendererMode::Auto;
    if (t == "software") return RendererMode::Software;
    if (t == "accelerated" || t == "opengl") return RendererMode::Accelerated;
    return std::nullopt;
}

const char* rendererModeName(RendererMode mode) {
    switch (mode) {
        case RendererMode::Software: return "software";
        case RendererMode::Accelerated: return "accelerated";
        default: return "auto";
    }
}

bool isSoftwareRasteriser(const std::string& glRenderer) {
    const std::string r = lower(glRenderer);
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

RendererMode pickRendererMode(const std::string& flag, const std::string& preference) {
    // Text that does not parse, such as "gpu", falls through to the next source.
    if (auto m = parseRendererMode(flag)) return *m;
    if (auto m = parseRendererMode(preference)) return *m;
    return RendererMode::Auto;
}

}  // namespace cr
