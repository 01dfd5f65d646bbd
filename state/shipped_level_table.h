#pragma once
// The level table's text (assets/data/levels.json) as it stood when the game was built. The build writes
// it into a source file of its own, so the table has one home and the fallback never falls behind it.
namespace game {

extern const char* const kShippedLevelTableText;

}  // namespace game
