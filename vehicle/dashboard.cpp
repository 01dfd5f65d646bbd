/*
 * Feeds three gauge needles from the player's car. onStart() finds the PlayerMove once through
 * Car; onFrame() then copies its speed, fuel and turbo fuel, works out an angle from each and
 * hands it to that needle's cache, which calls turnNow() only when a turn is due. Without a car
 * the readings and needles stay as they were.
 */
#include "vehicle/dashboard.h"

#include "platform/object.h"
#include "vehicle/player_move.h"
#include "platform/registry.h"

namespace game {

bool speedNeedleAngle(float currentSpeed, float& angle) {
    // Speed 0 gives 109 and speed 40 gives 9. Both ends are shut out, so at 0 and above 87.2 the
    // needle keeps its last angle.
    const float a = 109 + currentSpeed * -2.5f;
    if (!(a > -109 && a < 109)) return false;
    angle = a;
    return true;
}

float fuelNeedleAngle(float fuel) { return (fuel * -146) / 100 + 73; }

void Dashboard::onStart() { PM = Car ? Car->refTo(Car->getComponent<PlayerMove>()) : cr::Ref<PlayerMove>{}; }

void Dashboard::onFrame() {
    const PlayerMove* car = PM.get();  // followed once: turning a needle leaves the car alone
    if (!car) return;
    CurrentSpeed = car->CurrentSpeed;
    float angle = 0;
    if (auto* needle = ArrowSpeed.get(); needle && speedNeedleAngle(CurrentSpeed, angle))
        speedNeedle_.turn(*needle, angle);
    Fuel = car->Fuel;
    if (auto* needle = ObjFuel.get()) fuelNeedle_.turn(*needle, fuelNeedleAngle(Fuel));
    TurboFuel = car->TurboFuel;
    if (auto* needle = ObjTurboFuel.get()) turboNeedle_.turn(*needle, fuelNeedleAngle(TurboFuel));
}

void Dashboard::Needle::turnNow(cr::GameObject& o, float to) {
    if (const cr::GameObject* parent = o.parent()) {
        const unsigned parentVersion = parent->transformVersion();
        if (gauge != parent || gaugeVersion != parentVersion) {
            gauge = parent;
            gaugeVersion = parentVersion;
            gaugeRotation = parent->rotation();
            const cr::Vec2 s = parent->lossyScale();
            gaugeSign = s.x * s.y < 0 ? -1.0f : 1.0f;  // a mirrored gauge turns its needle the other way
        }
        // With the gauge at 30°, an angle of 73 becomes 43 locally, or -43 under a mirrored gauge.
        o.setLocalRotation(gaugeSign * (to - gaugeRotation));  // what setRotation works out, term for term
    } else {
        o.setRotation(to);
    }
    object = &o;
    angle = to;
    // Read after the turn, so the needle's own turn does not count as an outside move next frame.
    version = o.transformVersion();
}

void Dashboard::describe(cr::Registry& registry) {
    registry.add<Dashboard>("Dashboard")
        .field("Car", &Dashboard::Car)
        .field("ArrowSpeed", &Dashboard::ArrowSpeed)
        .field("ObjFuel", &Dashboard::ObjFuel)
        .field("ObjTurboFuel", &Dashboard::ObjTurboFuel)
        .readOnly("PM", &Dashboard::PM)
        .readOnly("CurrentSpeed", &Dashboard::CurrentSpeed)
        .readOnly("Fuel", &Dashboard::Fuel)
        .readOnly("TurboFuel", &Dashboard::TurboFuel);
}

}  // namespace game
