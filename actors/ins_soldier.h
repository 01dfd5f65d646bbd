#pragma once
// insSoldier: a marker that creates a copy of its alien template at its own place once the car comes within
// `MaxDist`, then removes itself, so it fires once.
#include "platform/assets.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

namespace game {

class insSoldier : public cr::Component {
public:
    // The type as scenes name it, with its fields.
    static void describe(cr::Registry& registry);
    cr::TemplateName Alien;
    float MaxDist = 25;    // spawn distance ahead of the car

    void onStart() override;
    void onFrame() override;

private:
    // state the code fills itself (reported, not set from data)
    cr::ObjectRef Player;  // the car, found by tag
};

}  // namespace game
