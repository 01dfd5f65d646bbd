#pragma once
// LevelLocks: draws the level map's nodes open up to the record's level number and locked after it. It
// only changes pictures; the map does not start levels.
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

namespace game {

class LevelLocks : public cr::Component {
public:
    std::vector<cr::ObjectRef> nodes;  // level 1 first; each has an Image and a "Label" child
    cr::SpriteName openSprite;
    cr::SpriteName lockedSprite;

    void onStart() override;
};

void registerLevelLocks(cr::Registry& registry);

}  // namespace game
