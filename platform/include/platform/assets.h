#pragma once
// Names of data files under assets/, as component fields hold them. The scene loader checks that the
// file exists, so a scene never refers to artwork, sound or a template that is not there.
#include <string>

namespace cr {

template <class Kind>
struct AssetName {
    std::string name;  // relative to the kind's folder, e.g. "car/retro_body.svg"
    bool empty() const { return name.empty(); }
    std::string path() const { return std::string(Kind::folder) + name + Kind::suffix; }
    bool operator==(const AssetName&) const = default;
};

struct SpriteKind { static constexpr const char* folder = "sprites/"; static constexpr const char* suffix = ""; };
struct AudioClipKind { static constexpr const char* folder = "sounds/"; static constexpr const char* suffix = ""; };
struct TemplateKind { static constexpr const char* folder = "templates/"; static constexpr const char* suffix = ".json"; };
struct AnimationKind { static constexpr const char* folder = "animations/"; static constexpr const char* suffix = ".json"; };

using SpriteName = AssetName<SpriteKind>;
using AudioClipName = AssetName<AudioClipKind>;
using TemplateName = AssetName<TemplateKind>;
using AnimationName = AssetName<AnimationKind>;  // an animator's controller, assets/animations/NAME.json

}  // namespace cr
