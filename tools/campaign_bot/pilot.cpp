#include "tools/campaign_bot/pilot.h"

#include <cmath>

#include "level/names.h"
#include "platform/object.h"
#include "platform/physics/rigid_body.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "vehicle/player_move.h"

namespace bot {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kRestingClearance = 0.75f;  // body centre above the ground with both wheels down
constexpr float kAirborneClearance = 1.35f;

float wrapDeg(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

cr::Button* buttonAt(cr::Scene& level, const char* path) {
    cr::GameObject* o = level.findPath(path, nullptr);
    return o ? o->getComponent<cr::Button>() : nullptr;
}

}  // namespace

const char* styleName(Style style) { return style == Style::Tilting ? "tilting" : "no-tilt"; }

Pilot::Pilot(cr::Scene& level, Style style) : style_(style), ground_(level) {
    carObject_ = level.findWithTag(game::tags::kCar);
    car_ = carObject_ ? carObject_->getComponent<game::PlayerMove>() : nullptr;
    body_ = carObject_ ? carObject_->getComponent<cr::RigidBody>() : nullptr;
    gas_ = buttonAt(level, "/Screen/Gas");
    tiltUp_ = buttonAt(level, "/Screen/TiltUp");
    tiltDown_ = buttonAt(level, "/Screen/TiltDown");
    turbo_ = buttonAt(level, "/Screen/Turbo");
}

void Pilot::hold(cr::Button* button, bool& held, bool want) {
    if (!button || held == want) return;
    held = want;
    if (want)
        button->press();
    else
        button->release();
}

// The angle the body should have: the ground's below the car, or, in the air, the ground's where it will land.
float Pilot::tiltTarget(float x, float clearance, float vx) const {
    if (clearance < kAirborneClearance) return ground_.slopeDegAt(x + 0.3f, 1.0f);
    const float fall = std::sqrt(2 * std::max(0.0f, clearance - kRestingClearance) / kGravity);
    return ground_.slopeDegAt(x + vx * std::max(0.2f, fall), 1.2f);
}

void Pilot::frame() {
    if (!ready()) return;
    const cr::Vec2 at = body_->position();
    const cr::Vec2 v = body_->velocity();
    const float dt = carObject_->scene().runtime().time().deltaTime;
    const float clearance = at.y - ground_.heightAt(at.x);
    const float slope = ground_.slopeDegAt(at.x, 1.5f);

    // Stalled on a climb: the car hardly moves while the ground rises ahead.
    stalledSeconds_ = (v.x < 0.6f && slope > 6 && clearance < kAirborneClearance) ? stalledSeconds_ + dt : 0;

    // Turbo: once the tank is dry, or to push over a climb the wheels cannot take.
    const bool turbo = car_->TurboFuel > 0 && (car_->Fuel <= 0 || stalledSeconds_ > 0.5f);
    hold(turbo_, turboHeld_, turbo);

    // Gas: held all the way. A turbo burst drops the pedal's input, so press it anew once the burst is over.
    if (gasHeld_ && car_->move == 0 && car_->Fuel > 0 && !turboHeld_) hold(gas_, gasHeld_, false);
    hold(gas_, gasHeld_, car_->Fuel > 0);

    if (style_ == Style::NoTilt) return;
    const bool airborne = clearance >= kAirborneClearance;
    const float target = tiltTarget(at.x, clearance, v.x);
    const float lead = airborne ? 0.3f : 0.18f;
    const float band = airborne ? 4.0f : 9.0f;
    const float error = wrapDeg(wrapDeg(body_->rotation()) - target) + body_->angularVelocity() * lead;
    hold(tiltDown_, downHeld_, error > band);
    hold(tiltUp_, upHeld_, error < -band);
}

}  // namespace bot
