#include "level/pose_track.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics/rigid_body.h"

namespace game {
namespace {

constexpr double kTimeUnits = 6000;     // per second: a frame of 1/60 s is exactly 100
constexpr double kLengthUnits = 1000;   // per metre
constexpr double kAngleUnits = 10;      // per degree
constexpr double kMaxUnits = 1e12;      // a hostile value stays a number the decoder takes back
constexpr size_t kMaxSamples = 1u << 22;

int64_t quantised(double v, double units) {
    if (!std::isfinite(v)) return 0;
    return cr::roundedHalfAway(std::clamp(v * units, -kMaxUnits, kMaxUnits));
}

struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
void putSigned(std::string& out, int64_t v) {
    putVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= bytes_.size()) throw Broken("it ends early");
            const auto b = static_cast<uint8_t>(bytes_[at_++]);
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Broken("a number is too long");
    }
    int64_t delta() {  // one step of a value: never more than the whole range
        const uint64_t v = varint();
        const int64_t d = static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
        if (d > 4 * kMaxUnits || d < -4 * kMaxUnits) throw Broken("a step is out of range");
        return d;
    }
    bool done() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

// A value as the two samples before it would have it go on (the same step again): what is stored is only
// how far it strays from that, mostly a byte for a car in steady motion.
int64_t predicted(const std::vector<int64_t>& units, size_t i, size_t stride) {
    if (i < stride) return 0;
    if (i < 2 * stride) return units[i - stride];
    return 2 * units[i - stride] - units[i - 2 * stride];
}

// The turn closest to `previous` that reads as `raw` on a dial.
float unwrapped(float previous, float lastRaw, float raw) {
    // Runs for the car and each wheel every frame; a change under a whole turn is its own remainder.
    const float change = raw - lastRaw;
    float d = std::fabs(change) < 360.0f ? change : std::fmod(change, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return previous + d;
}

}  // namespace

double PoseTrack::timeAt(size_t i) const { return static_cast<double>(units_[i * stride()]) / kTimeUnits; }

CarPose PoseTrack::poseAt(size_t i) const {
    const int64_t* u = units_.data() + i * stride();
    CarPose p{static_cast<float>(u[1] / kLengthUnits), static_cast<float>(u[2] / kLengthUnits),
              static_cast<float>(u[3] / kAngleUnits), {}};
    for (uint32_t w = 0; w < wheelCount_; ++w) p.wheels.push_back(static_cast<float>(u[4 + w] / kAngleUnits));
    return p;
}

void PoseTrack::add(double seconds, const CarPose& pose) {
    const size_t at = units_.size();
    units_.resize(at + stride());
    int64_t* u = units_.data() + at;
    u[0] = quantised(seconds, kTimeUnits);
    if (at > 0) u[0] = std::max(u[0], units_[at - stride()]);
    u[1] = quantised(pose.x, kLengthUnits);
    u[2] = quantised(pose.y, kLengthUnits);
    u[3] = quantised(pose.rotation, kAngleUnits);
    for (uint32_t w = 0; w < wheelCount_; ++w)
        u[4 + w] = quantised(w < pose.wheels.size() ? pose.wheels[w] : 0.0f, kAngleUnits);
}

CarPose PoseTrack::at(double seconds) const {
    const size_t n = size();
    if (n == 0) return {};
    const int64_t t = quantised(seconds, kTimeUnits);
    // The first sample after t.
    size_t lo = 0, hi = n;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (units_[mid * stride()] <= t) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return poseAt(0);
    if (lo == n) return poseAt(n - 1);
    const int64_t* a = units_.data() + (lo - 1) * stride();
    const int64_t* b = a + stride();
    const double k = b[0] > a[0] ? (seconds * kTimeUnits - static_cast<double>(a[0])) / static_cast<double>(b[0] - a[0]) : 1;
    auto mix = [&](size_t i, double units) {
        return (static_cast<double>(a[i]) + static_cast<double>(b[i] - a[i]) * std::clamp(k, 0.0, 1.0)) / units;
    };
    // Turns go back on the dial before they become floats: a long drive's count of turns is large.
    CarPose p{static_cast<float>(mix(1, kLengthUnits)), static_cast<float>(mix(2, kLengthUnits)),
              static_cast<float>(std::fmod(mix(3, kAngleUnits), 360.0)), {}};
    for (uint32_t w = 0; w < wheelCount_; ++w) p.wheels.push_back(static_cast<float>(std::fmod(mix(4 + w, kAngleUnits), 360.0)));
    return p;
}

std::string PoseTrack::encode() const {
    std::string out;
    putVarint(out, wheelCount_);
    putVarint(out, size());
    for (size_t i = 0; i < units_.size(); ++i) putSigned(out, units_[i] - predicted(units_, i, stride()));
    return out;
}

DecodedPoses PoseTrack::decode(const std::string& bytes) {
    try {
        Reader r(bytes);
        const uint64_t wheels = r.varint();
        if (wheels > kMaxWheels) throw Broken("the wheel count is out of range");
        PoseTrack track(static_cast<uint32_t>(wheels));
        const uint64_t samples = r.varint();
        const size_t stride = track.stride();
        if (samples > kMaxSamples || samples * stride > bytes.size()) throw Broken("the sample count is out of range");
        track.units_.reserve(samples * stride);
        for (size_t i = 0; i < samples * stride; ++i) {
            const int64_t v = r.delta() + predicted(track.units_, i, stride);
            if (v > kMaxUnits || v < -kMaxUnits) throw Broken("a value is out of range");
            if (i % stride == 0 && (v < 0 || (i >= stride && v < track.units_[i - stride])))
                throw Broken("its times run backwards");
            track.units_.push_back(v);
        }
        if (!r.done()) throw Broken("bytes follow its end");
        return {std::move(track), {}};
    } catch (const Broken& e) {
        return {std::nullopt, e.what()};
    }
}

std::vector<cr::GameObject*> carWheels(const cr::GameObject& car) {
    std::vector<cr::GameObject*> out;
    for (const auto& child : car.children())
        if (child->getComponent<cr::RigidBody>()) out.push_back(child.get());
    return out;
}

void PoseSampler::begin(cr::GameObject* car, PoseTrack& track) {
    car_ = car ? car->ref() : cr::ObjectRef{};
    wheels_.clear();
    haveRaw_ = false;
    sampled_ = false;
    track = PoseTrack{};
    if (!car) return;
    for (cr::GameObject* w : carWheels(*car)) wheels_.push_back(w->ref());
    if (wheels_.size() > PoseTrack::kMaxWheels) wheels_.resize(PoseTrack::kMaxWheels);
    track = PoseTrack(static_cast<uint32_t>(wheels_.size()));
    current_ = CarPose{};
    current_.wheels.assign(wheels_.size(), 0);
}

void PoseSampler::frame(double seconds, PoseTrack& track, bool force) {
    cr::GameObject* car = car_.get();
    if (!car) return;
    // Turns are followed every frame, so a quick spin between samples is counted whole. This runs every
    // frame: no allocation, each wheel's reference followed once, the turns kept beside the raw readings
    // and handed to the pose only for a sample.
    const size_t wheels = wheels_.size();
    const float body = car->rotation();
    auto turnOf = [](const cr::GameObject* wheel) { return wheel ? wheel->rotation() : 0.0f; };
    if (haveRaw_) {
        turns_[0] = unwrapped(turns_[0], raw_[0], body);
        raw_[0] = body;
        for (size_t i = 0; i < wheels; ++i) {
            const float turn = turnOf(wheels_[i].get());
            turns_[i + 1] = unwrapped(turns_[i + 1], raw_[i + 1], turn);
            raw_[i + 1] = turn;
        }
    } else {
        turns_[0] = raw_[0] = body;
        for (size_t i = 0; i < wheels; ++i) turns_[i + 1] = raw_[i + 1] = turnOf(wheels_[i].get());
        haveRaw_ = true;
    }
    const bool due = seconds - lastSample_ >= PoseTrack::kInterval - 1e-4 || (force && seconds > lastSample_);
    if (sampled_ && !due) return;
    const cr::Vec3 at = car->position();
    current_.x = at.x;
    current_.y = at.y;
    current_.rotation = turns_[0];
    for (size_t i = 0; i < wheels; ++i) current_.wheels[i] = turns_[i + 1];
    track.add(seconds, current_);
    lastSample_ = seconds;
    sampled_ = true;
}

}  // namespace game
