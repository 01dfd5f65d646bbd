#pragma once
// The best-distance marker: on a level not finished yet, a small post on the ground where the player's
// furthest attempt got to. A decal (platform/render/world_decal.h): no object, no tag, no body.
#include <memory>
#include <optional>

namespace cr {
class Scene;
struct WorldDecal;
}  // namespace cr

namespace game {

inline constexpr const char* kBestMarkerSprite = "props/best_marker.svg";
inline constexpr int kBestMarkerOrder = -3;  // with the track's props, under the cars

// The top of the ground (the edge chains of objects tagged "Land") at world x; none off the ground's ends.
std::optional<float> groundHeightAt(const cr::Scene& scene, float x);
// The marker stood on the ground at x (or at `fallbackY` where there is no ground).
std::shared_ptr<cr::WorldDecal> placeBestMarker(cr::Scene& scene, float x, float fallbackY);

}  // namespace game
