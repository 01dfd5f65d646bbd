#pragma once
// LevelNode: one level on the level map. It draws its level as finished, current or locked by the record's
// level number, and a tap on an unlocked node starts that level as a replay (the settlement pays a replay
// and raises no level number; the car is the level's own). A locked node refuses silently.
#include <string>

#include "platform/assets.h"
#include "platform/component.h"

namespace cr {
class Registry;
class GameContext;
}

namespace game {

enum class NodeState { Finished, Current, Locked };

class LevelNode : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    std::string scene;  // the level scene, a row of the level table
    cr::SpriteName finishedSprite, currentSprite, lockedSprite;

    void Play();
    void onStart() override;

private:
    NodeState state = NodeState::Locked;  // as drawn at start-up
};

// Level `number` against the record's level number: below it finished, at it current, above it locked.
NodeState nodeStateFor(int number, int recordLevel);

struct LevelRecord;
// The node's record line: "41.2 s" once finished, "72 %" before; empty without an attempt.
std::string nodeRecordText(cr::GameContext& runtime, const LevelRecord* record);

}  // namespace game
