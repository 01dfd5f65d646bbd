#pragma once
// The car's pose through a recorded attempt, for the ghost of the best run: every kInterval seconds of
// game time the body's position and rotation and each wheel's turn. Turns are kept unwrapped (a spinning
// wheel counts on past 360°), so a sample in between never seems to turn back. Stored in a recording as
// a section of 1/6000 s, millimetres and tenths of a degree, each the small difference from where the two
// samples before would put it, about seven bytes a sample.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ref.h"

namespace cr {
class GameObject;
}  // namespace cr

namespace game {

struct CarPose {
    float x = 0, y = 0;
    float rotation = 0;         // degrees, counter-clockwise
    std::vector<float> wheels;  // each wheel's world rotation, degrees
};

struct DecodedPoses;

// Samples are kept in the stored units, so a track read back is the one written, to the bit.
class PoseTrack {
public:
    static constexpr double kInterval = 0.1;  // seconds of game time between samples (five physics steps)
    static constexpr uint32_t kMaxWheels = 8;

    PoseTrack() = default;
    explicit PoseTrack(uint32_t wheels) : wheelCount_(wheels) {}
    uint32_t wheelCount() const { return wheelCount_; }
    size_t size() const { return units_.size() / stride(); }
    bool empty() const { return units_.empty(); }
    double timeAt(size_t i) const;  // seconds since the attempt began; never falling
    CarPose poseAt(size_t i) const;
    // Appended; a time before the last sample's is taken as the last one's.
    void add(double seconds, const CarPose& pose);
    // The pose at `seconds`, between the samples around it; the first or last one outside them.
    CarPose at(double seconds) const;
    bool operator==(const PoseTrack&) const = default;

    std::string encode() const;
    static DecodedPoses decode(const std::string& bytes);

private:
    size_t stride() const { return 4 + wheelCount_; }
    uint32_t wheelCount_ = 0;
    std::vector<int64_t> units_;  // per sample: 1/6000 s, mm x, mm y, tenths of a degree body, then each wheel
};

struct DecodedPoses {
    std::optional<PoseTrack> track;
    std::string error;  // why the section was refused, when track is empty
};

// The parts of a car that turn on their own: its direct children with a rigid body, in scene order.
std::vector<cr::GameObject*> carWheels(const cr::GameObject& car);

// Samples a car's pose after every frame of an attempt into a track.
class PoseSampler {
public:
    // Starts a track of `car` (null: nothing is sampled).
    void begin(cr::GameObject* car, PoseTrack& track);
    // After a frame; a sample when kInterval has passed since the last one. `force`: sample anyway (the end).
    void frame(double seconds, PoseTrack& track, bool force = false);

private:
    cr::ObjectRef car_;
    std::vector<cr::ObjectRef> wheels_;
    std::array<float, PoseTrack::kMaxWheels + 1> raw_{};    // the turns read last frame: body, then wheels
    std::array<float, PoseTrack::kMaxWheels + 1> turns_{};  // the same unwrapped
    bool haveRaw_ = false;
    CarPose current_;  // the pose of the last sample
    double lastSample_ = 0;
    bool sampled_ = false;
};

}  // namespace game
