#pragma once
// Weapon: the car's gun zone. A walking alien that enters it loses the first of its part joints, which the
// alien takes as its death; bullets and the shot sound are the alien's side of the hit.
#include "platform/component.h"

namespace game {

class Weapon : public cr::Component {
public:
    void onTriggerBegin(cr::GameObject& other) override;
};

}  // namespace game
