#pragma once
// The game's version: printed by --version and written into every run recording (a recording from
// another version is refused, since its physics may differ).
namespace game {

inline constexpr const char* kGameVersion = "0.9.0";

}  // namespace game
