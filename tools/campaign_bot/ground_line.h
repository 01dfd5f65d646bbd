#pragma once
// The level's ground as the bot sees it: the outline of the object named "Land", in world metres.
#include <vector>

#include "platform/math.h"

namespace cr {
class Scene;
}

namespace bot {

class GroundLine {
public:
    explicit GroundLine(const cr::Scene& level);
    bool empty() const { return points_.size() < 2; }
    float heightAt(float x) const;
    // Slope of the ground between x - half and x + half, degrees, counter-clockwise positive.
    float slopeDegAt(float x, float half = 0.8f) const;

private:
    std::vector<cr::Vec2> points_;
};

}  // namespace bot
