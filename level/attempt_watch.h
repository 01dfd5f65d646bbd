#pragma once
// AttemptWatch: decides, frame by frame, whether an attempt is over and why. A wrecked car ends at once
// and a finish ends as a finish. A car on its roof, or one that stops gaining ground while it still has
// fuel, ends as stuck (counted from its first move, so a player who has not set off yet is left alone). A car whose tanks are dry is let roll on until it comes to rest or stops gaining
// ground, so a finish it coasts over before that is still a finish.
#include "level/end_reason.h"

namespace game {

struct AttemptTimings {
    float upsideDownDegrees = 100;   // tilted further than this either way is on its roof
    float upsideDownSeconds = 3;     // on its roof this long ends the attempt
    float progressStep = 0.25f;      // metres past the furthest point that count as gaining ground
    float noProgressSeconds = 8;     // with fuel: no ground gained for this long ends the attempt
    float dryNoProgressSeconds = 4;  // tanks dry: no ground gained for this long ends it
    float restSpeed = 0.3f;          // m/s below which a dry car counts as at rest
    float restSeconds = 1;           // at rest this long ends a dry attempt
};

struct CarReading {
    float x = 0;          // world x of the car body
    float rotation = 0;   // degrees, counter-clockwise, any turn count
    float speed = 0;      // m/s
    bool dry = false;     // fuel and turbo fuel both at or below 0
    bool broken = false;  // the armour is gone
    bool finished = false;  // the car has entered the finish
};

class AttemptWatch {
public:
    explicit AttemptWatch(AttemptTimings timings = {}) : timings_(timings) {}

    // The car's place when the attempt starts.
    void start(float x);
    // One frame of `dt` game seconds (0 while paused: nothing advances). None while the attempt goes on.
    EndReason step(float dt, const CarReading& car);

    float furthest() const { return furthest_; }
    float secondsWithoutProgress() const { return sinceProgress_; }
    float secondsUpsideDown() const { return upsideDown_; }

private:
    AttemptTimings timings_;
    float furthest_ = 0;
    bool moved_ = false;  // the no-progress clock runs once the car has first gained ground
    float sinceProgress_ = 0;
    float upsideDown_ = 0;
    float atRest_ = 0;
};

// The tilt of a body turned `rotation` degrees, folded into -180..180.
float foldedTilt(float rotation);

}  // namespace game
