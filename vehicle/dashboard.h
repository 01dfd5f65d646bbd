#pragma once
// Dashboard: turns the speed, fuel and turbo-fuel needles after the car's values every frame.
#include "platform/component.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace cr {
class Registry;
}

namespace game {

class PlayerMove;

class Dashboard : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    cr::ObjectRef Car;
    cr::ObjectRef ArrowSpeed;
    cr::ObjectRef ObjFuel;
    cr::ObjectRef ObjTurboFuel;

    void onStart() override;
    void onFrame() override;

    // What the gauges show: the car's speed reading and its fuel and turbo fuel.
    float speedShown() const { return CurrentSpeed; }
    float fuelShown() const { return Fuel; }
    float turboFuelShown() const { return TurboFuel; }

private:
    // state the code fills itself (reported, never set from outside)
    cr::Ref<PlayerMove> PM;
    float CurrentSpeed = 0, Fuel = 0, TurboFuel = 0;

private:
    // A needle is turned only when its angle changed or something else moved it since: fuel needles
    // stand still most of the time. Its gauge's world rotation is kept while the gauge does not move, so a
    // turn does not walk up the screen's objects each time.
    struct Needle {
        const cr::GameObject* object = nullptr;
        float angle = 0;
        unsigned version = 0;
        const cr::GameObject* gauge = nullptr;
        unsigned gaugeVersion = 0;
        float gaugeRotation = 0, gaugeSign = 1;
        // Inline: most frames most needles stand as they were.
        void turn(cr::GameObject& o, float to) {
            if (object != &o || angle != to || version != o.transformVersion()) turnNow(o, to);
        }
        void turnNow(cr::GameObject& o, float to);
    };
    Needle speedNeedle_, fuelNeedle_, turboNeedle_;
};

// The speed needle's angle, or nothing when it lies outside the open scale (-109, 109) and stays put.
bool speedNeedleAngle(float currentSpeed, float& angle);
// The fuel and turbo-fuel needles: 73° empty, 0° at 50, -73° at 100; not clamped.
float fuelNeedleAngle(float fuel);

}  // namespace game
