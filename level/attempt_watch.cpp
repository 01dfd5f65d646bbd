/*
 * Judges one car reading per frame with three clocks: time without new ground, time upside down
 * and time at rest. start() has to come first, because progress is measured from the x it sets.
 */
#include "level/attempt_watch.h"

#include <cmath>

namespace game {

float foldedTilt(float rotation) {
    // Within a turn either way the remainder is the angle itself, exactly: no division is needed.
    float r = std::fabs(rotation) < 360 ? rotation : std::fmod(rotation, 360.0f);
    // 270 becomes -90 and -190 becomes 170.
    if (r > 180) r -= 360;
    if (r < -180) r += 360;
    return r;
}

void AttemptWatch::start(float x) {
    furthest_ = x;
    moved_ = false;
    sinceProgress_ = upsideDown_ = atRest_ = 0;
}

EndReason AttemptWatch::step(float dt, const CarReading& car) {
    if (car.broken) return EndReason::Wrecked;
    if (car.finished) return EndReason::Finish;

    // The car must pass its furthest point by a whole progressStep: with 0.25 and a furthest x of
    // 10, reaching 10.2 does not reset the clock.
    if (car.x >= furthest_ + timings_.progressStep) {
        furthest_ = car.x;
        moved_ = true;
        sinceProgress_ = 0;
    } else if (moved_ || car.dry) {
        sinceProgress_ += dt;
    }
    upsideDown_ = std::fabs(foldedTilt(car.rotation)) > timings_.upsideDownDegrees ? upsideDown_ + dt : 0;
    atRest_ = car.dry && car.speed < timings_.restSpeed ? atRest_ + dt : 0;  // rest counts once the tanks are dry

    if (upsideDown_ >= timings_.upsideDownSeconds) return EndReason::Stuck;
    if (car.dry)
        return atRest_ >= timings_.restSeconds || sinceProgress_ >= timings_.dryNoProgressSeconds ? EndReason::OutOfFuel
                                                                                                : EndReason::None;
    return sinceProgress_ >= timings_.noProgressSeconds ? EndReason::Stuck : EndReason::None;
}

}  // namespace game
