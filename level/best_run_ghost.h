#pragma once
// The ghost of the best run: translucent pictures of the car's sprites that follow the car's recorded
// poses, at the pose for the attempt's own clock. The pictures are decals (platform/render/world_decal.h):
// no object, no tag, no body, so the ghost never collides, pays nothing, and no rule ever finds it.
// Nothing is simulated: the poses are read from the recording and interpolated.
#include <memory>
#include <vector>

#include "level/pose_track.h"
#include "platform/math.h"

namespace cr {
class GameObject;
class Log;
struct WorldDecal;
}  // namespace cr

namespace game {

class BestRunGhost {
public:
    static constexpr float kOpacity = 0.4f;
    static constexpr int kOrder = 2;  // above the track's props and ground, under the car and the actors

    // A ghost drawn with `car`'s sprites as they are now; none, with a log line, when the track is empty or
    // was recorded with another number of wheels.
    static std::unique_ptr<BestRunGhost> make(cr::GameObject& car, PoseTrack track, cr::Log& log);

    // Puts the pictures where the recorded car was `seconds` into its attempt.
    void show(double seconds);
    const CarPose& shown() const { return shown_; }
    const std::vector<std::shared_ptr<cr::WorldDecal>>& pictures() const { return pictures_; }

private:
    struct Piece {
        int wheel;          // -1: fixed to the body; else the wheel it turns with
        cr::Vec2 offset;    // from its anchor, in the anchor's own frame
        float rotation;     // relative to its anchor, degrees
    };
    PoseTrack track_;
    std::vector<cr::Vec2> wheelOffsets_;  // each wheel's centre in the body's frame
    std::vector<Piece> pieces_;
    std::vector<std::shared_ptr<cr::WorldDecal>> pictures_;  // one per piece
    CarPose shown_;
};

}  // namespace game
