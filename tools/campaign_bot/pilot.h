#pragma once
// Pilot: drives the car of a level scene through its on-screen buttons (Gas, TiltUp, TiltDown, Turbo),
// reading the car's state each frame, as a player does with a thumb on each side of the screen.
//   Tilting: holds the gas, keeps the body parallel to the ground below it (on the ground) or to the ground
//            it will land on (in the air), and fires the turbo once the tank is dry or the car stalls on a climb.
//   NoTilt:  the same without ever touching the tilt buttons, the clumsy player.
#include <string>

#include "tools/campaign_bot/ground_line.h"

namespace cr {
class Button;
class GameObject;
class RigidBody;
class Scene;
}  // namespace cr
namespace game {
class PlayerMove;
}

namespace bot {

enum class Style { Tilting, NoTilt };
const char* styleName(Style style);

class Pilot {
public:
    Pilot(cr::Scene& level, Style style);
    bool ready() const { return car_ && body_ && gas_; }
    void frame();

private:
    void hold(cr::Button* button, bool& held, bool want);
    float tiltTarget(float x, float clearance, float vx) const;

    Style style_;
    GroundLine ground_;
    cr::GameObject* carObject_ = nullptr;
    game::PlayerMove* car_ = nullptr;
    cr::RigidBody* body_ = nullptr;
    cr::Button *gas_ = nullptr, *tiltUp_ = nullptr, *tiltDown_ = nullptr, *turbo_ = nullptr;
    bool gasHeld_ = false, upHeld_ = false, downHeld_ = false, turboHeld_ = false;
    float stalledSeconds_ = 0;
};

}  // namespace bot
