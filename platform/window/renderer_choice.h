#pragma once
// Which SDL renderer the window draws with. "auto" takes the accelerated one unless its OpenGL runs on a
// software rasteriser (Mesa's llvmpipe, softpipe, swrast): then SDL's own software renderer is far cheaper
// (about a fifth of the CPU and a third of the memory at 1280×720). "software" and "accelerated" force a
// choice. The `--renderer` flag overrides the "renderer" preference; both default to "auto".
#include <optional>
#include <string>

namespace cr {

enum class RendererMode { Auto, Software, Accelerated };

// "auto", "software", "accelerated" (or its alias "opengl"); anything else is none.
std::optional<RendererMode> parseRendererMode(const std::string& text);
const char* rendererModeName(RendererMode mode);
// True when an OpenGL renderer string (glGetString(GL_RENDERER)) names a software rasteriser.
bool isSoftwareRasteriser(const std::string& glRenderer);
// The flag wins over the preference; an unknown preference counts as "auto" (the flag is checked earlier).
RendererMode pickRendererMode(const std::string& flag, const std::string& preference);

}  // namespace cr
