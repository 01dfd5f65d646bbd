#pragma once
// The sprite files themselves: each SVG's text (read once) and its intrinsic size from the viewBox (or the
// width and height attributes). Shared by the whole run; the rasteriser and SpriteRenderer::boundsSize
// read it, so sprites cost one file read however often they are drawn.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/assets.h"
#include "platform/math.h"

namespace cr {

class GameContext;
class Runtime;

// Sprites are drawn at 100 SVG units per metre unless a renderer gives its own size.
constexpr float kSvgUnitsPerMetre = 100.0f;

struct SvgFile {
    bool ok = false;
    std::string text;
    Vec2 size;          // intrinsic size in SVG units
    std::string error;  // why not ok
};

// Reads the intrinsic size of an SVG document from its root element; false when it has none.
bool parseSvgSize(const std::string& text, Vec2& size);

class SvgLibrary {
public:
    explicit SvgLibrary(Runtime& runtime) : runtime_(runtime) {}
    // The file for a sprite; a missing or broken file is logged once and comes back not ok.
    const SvgFile& get(const SpriteName& sprite);

private:
    Runtime& runtime_;
    std::unordered_map<std::string, std::unique_ptr<SvgFile>> files_;
};

// The run's one library (kept in Runtime::shared).
SvgLibrary& svgLibrary(GameContext& runtime);

}  // namespace cr
