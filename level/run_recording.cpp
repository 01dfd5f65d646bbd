/*
 * Turns a recorded attempt into a compact byte string and back, and ranks two outcomes.
 * encodeRecording pushes the fields through Writer in a fixed order: magic, format byte, body,
 * then a checksum over what came before. decodeRecording checks the envelope first, then pulls the
 * fields out through Reader in the same order. Bad input makes Reader throw Broken, which
 * decodeRecording turns into a refusal text for its caller. The two functions must change
 * together, field for field, or the reader loses its place.
 */
#include "level/run_recording.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace game {
namespace {

constexpr char kMagic[] = {'C', 'R', 'R', 'U', 'N'};
constexpr uint8_t kFormat = 2;       // 2: the car's poses follow the outcome
constexpr uint8_t kFirstFormat = 1;  // still read: no poses
// Limits a count before it drives a loop or an insert, so a damaged number cannot ask for billions
// of entries. At 100 units (1/60 s) a frame, 4,194,304 frames last over 19 hours.
constexpr size_t kMaxCount = 1u << 22;    // frames, events, controls: far beyond any real attempt
constexpr size_t kMaxText = 512;          // a version, a scene name, a control path

// The product wraps modulo 2^32 by design. The cast to uint8_t matters: where char is signed, a
// byte such as 0x80 would otherwise be sign-extended and give a different sum.
uint32_t checksum(const char* data, size_t size) {  // FNV-1a
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<uint8_t>(data[i])) * 16777619u;
    return h;
}

class Writer {
public:
    std::string out;
    void byte(uint8_t b) { out.push_back(static_cast<char>(b)); }
    // Writes seven bits a byte, lowest group first, with the top bit set while more bytes follow.
    // 300 becomes 0xAC 0x02: its low seven bits 0x2C with 0x80 set, then 300 >> 7 = 2.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Without it, -1 would take ten bytes.
    void signedVarint(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    // Copies the value as it lies in memory, so floats and doubles come back bit for bit. The
    // matching Reader::raw must name the same type.
    template <class T>
    void raw(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.append(b, sizeof(T));
    }
    void text(const std::string& s) {
        varint(s.size());
        out += s;
    }
};

// The pose track travels as one text field that may be far longer than kMaxText, so
// decodeRecording passes this limit of 4 MiB for it.
constexpr size_t kMaxPoseBytes = 4u << 20;

struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Borrows the bytes, which must outlive the reader. at_ never passes size_, and this keeps size_ -
// at_ in raw() and text() from wrapping around.
class Reader {
public:
    Reader(const char* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() {
        if (at_ >= size_) throw Broken("the body ends early");
        return static_cast<uint8_t>(data_[at_++]);
    }
    uint64_t varint() {
        uint64_t v = 0;
        // Takes at most ten bytes (shifts 0, 7, ... 63). A tenth byte that still has its top bit
        // set ends in the throw below.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = byte();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Broken("a number is too long");
    }
    // Compares the full 64-bit value before a caller narrows it. max itself is accepted.
    uint64_t bounded(uint64_t max, const char* what) {
        const uint64_t v = varint();
        if (v > max) throw Broken(std::string(what) + " is out of range");
        return v;
    }
    // Undoes Writer::signedVarint: for 3, v >> 1 is 1, the low bit gives the mask -1, and 1 ^ -1
    // is -2.
    int64_t signedVarint() {
        const uint64_t v = varint();
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    template <class T>
    T raw() {
        if (size_ - at_ < sizeof(T)) throw Broken("the body ends early");
        T v;
        std::memcpy(&v, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    std::string text(size_t max = kMaxText) {
        const size_t n = bounded(max, "a name's length");
        // Compares with what is left instead of adding n to at_, and does so before the string is
        // made, so a false length cannot read past the end.
        if (size_ - at_ < n) throw Broken("the body ends early");
        std::string s(data_ + at_, n);
        at_ += n;
        return s;
    }
    bool done() const { return at_ == size_; }

private:
    const char* data_;
    size_t size_;
    size_t at_ = 0;
};

int32_t toInt32(int64_t v, const char* what) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw Broken(std::string(what) + " is out of range");
    return static_cast<int32_t>(v);
}

}  // namespace

std::string encodeRecording(const RunRecording& run) {
    Writer w;
    w.out.append(kMagic, sizeof kMagic);
    w.byte(kFormat);
    w.text(run.version);
    w.text(run.scene);
    w.raw<uint64_t>(run.seed);
    w.signedVarint(run.level);
    w.signedVarint(run.carIndex);
    for (float v : run.upgrades) w.raw<float>(v);
    w.raw<double>(run.time);
    w.raw<double>(run.unscaledTime);
    w.signedVarint(run.frameCount);
    w.raw<float>(run.timeScale);
    w.raw<float>(run.fixedDeltaTime);
    // Frame lengths as runs of equal values: a headless run is one pair, a window run mostly short runs.
    std::vector<std::pair<uint16_t, uint32_t>> runs;
    // Lengths 100, 100, 100, 50 become the pairs (100, 3) and (50, 1). An empty recording gives no
    // pairs.
    for (uint16_t u : run.frameUnits)
        if (!runs.empty() && runs.back().first == u) ++runs.back().second;
        else runs.emplace_back(u, 1);
    w.varint(runs.size());
    for (auto [units, count] : runs) {
        w.varint(units);
        w.varint(count);
    }
    w.varint(run.controls.size());
    for (const auto& c : run.controls) w.text(c);
    w.varint(run.events.size());
    uint32_t frame = 0, step = 0;
    for (const auto& e : run.events) {  // frames and steps only grow: deltas stay one byte mostly
        // Events must be in order. Frames 120, 120, 125 are written as 120, 0, 5, but a step back
        // from 5 to 3 would wrap to 4294967294, which decodeRecording refuses as past the last
        // frame.
        w.varint(e.frame - frame);
        w.varint(e.step - step);
        w.varint(e.control);
        w.byte(static_cast<uint8_t>(e.kind));
        frame = e.frame;
        step = e.step;
    }
    w.text(run.outcome.reason);
    w.signedVarint(run.outcome.earned);
    w.raw<float>(run.outcome.progress);
    w.raw<float>(run.outcome.carX);
    w.raw<float>(run.outcome.carY);
    w.raw<float>(run.outcome.seconds);
    w.text(run.poses.encode());
    // The sum is computed before raw() appends it, so it covers everything from the magic on but
    // not itself.
    w.raw<uint32_t>(checksum(w.out.data(), w.out.size()));
    return w.out;
}

DecodedRecording decodeRecording(const std::string& bytes, const std::string& expectedVersion) {
    // The shortest input let through is 10 bytes: five of magic, the format byte and four of
    // checksum. The subtractions for bodyEnd and the reader's size rely on this.
    if (bytes.size() < sizeof kMagic + 1 + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return {std::nullopt, "not a run recording", {}};
    const uint8_t format = static_cast<uint8_t>(bytes[sizeof kMagic]);
    if (format != kFormat && format != kFirstFormat)
        return {std::nullopt, "recording format " + std::to_string(static_cast<uint8_t>(bytes[sizeof kMagic])) +
                                  " is not known to this game (it reads formats " + std::to_string(kFirstFormat) + " and " +
                                  std::to_string(kFormat) + ")", {}};
    const size_t bodyEnd = bytes.size() - 4;
    uint32_t stored;
    std::memcpy(&stored, bytes.data() + bodyEnd, 4);
    // The version is read before the checksum is trusted, so a foreign file says whose it is.
    RunRecording run;
    // Only Broken is caught here, so a new check on the body must throw that type to end as a
    // refusal.
    try {
        Reader r(bytes.data() + sizeof kMagic + 1, bodyEnd - sizeof kMagic - 1);
        run.version = r.text();
        if (!expectedVersion.empty() && run.version != expectedVersion)
            return {std::nullopt, "recorded by version " + run.version + ", this is version " + expectedVersion, {}};
        if (checksum(bytes.data(), bodyEnd) != stored) return {std::nullopt, "the body is broken (checksum)", {}};
        run.scene = r.text();
        run.seed = r.raw<uint64_t>();
        run.level = toInt32(r.signedVarint(), "the level number");
        run.carIndex = toInt32(r.signedVarint(), "the car index");
        if (run.carIndex < 0 || run.carIndex >= kCarCount) throw Broken("the car index is out of range");
        for (float& v : run.upgrades) v = r.raw<float>();
        run.time = r.raw<double>();
        run.unscaledTime = r.raw<double>();
        run.frameCount = r.signedVarint();
        run.timeScale = r.raw<float>();
        run.fixedDeltaTime = r.raw<float>();
        const size_t runs = r.bounded(kMaxCount, "the frame count");
        for (size_t i = 0; i < runs; ++i) {
            const auto units = static_cast<uint16_t>(r.bounded(std::numeric_limits<uint16_t>::max(), "a frame length"));
            // The limit shrinks by the frames already expanded, so the total over all pairs stays
            // within kMaxCount, however many pairs there are.
            const size_t count = r.bounded(kMaxCount - run.frameUnits.size(), "the frame count");
            run.frameUnits.insert(run.frameUnits.end(), count, units);
        }
        const size_t controls = r.bounded(kMaxCount, "the control count");
        for (size_t i = 0; i < controls; ++i) run.controls.push_back(r.text());
        const size_t events = r.bounded(kMaxCount, "the event count");
        uint64_t frame = 0, step = 0;
        for (size_t i = 0; i < events; ++i) {
            ControlEvent e;
            frame += r.varint();
            step += r.varint();
            // An event may sit exactly at the frame count, after the last frame: with 3 frames, 3
            // passes and 4 is refused. This check also makes the cast of frame to 32 bits
            // lossless.
            if (frame > run.frameUnits.size()) throw Broken("an event lies past the last frame");
            if (step > std::numeric_limits<uint32_t>::max()) throw Broken("an event's step is out of range");
            e.frame = static_cast<uint32_t>(frame);
            e.step = static_cast<uint32_t>(step);
            // With no controls, controls - 1 would wrap to a huge limit, so 0 is used and the next
            // line refuses the event.
            e.control = static_cast<uint32_t>(r.bounded(controls == 0 ? 0 : controls - 1, "an event's control"));
            if (controls == 0) throw Broken("an event names no control");
            const uint8_t kind = r.byte();
            // The limit is the highest ControlEventKind value, Release = 2. A new kind must raise
            // it, or its events are refused.
            if (kind > 2) throw Broken("an event's kind is unknown");
            e.kind = static_cast<ControlEventKind>(kind);
            run.events.push_back(e);
        }
        run.outcome.reason = r.text();
        run.outcome.earned = toInt32(r.signedVarint(), "the earned money");
        run.outcome.progress = r.raw<float>();
        run.outcome.carX = r.raw<float>();
        run.outcome.carY = r.raw<float>();
        run.outcome.seconds = r.raw<float>();
        std::string poseError = "was recorded without the car's poses";
        // A body of format 1 ends with the outcome, so there is no section to read and poseError
        // keeps its first text.
        if (format >= 2) {
            const std::string section = r.text(kMaxPoseBytes);
            DecodedPoses poses = PoseTrack::decode(section);
            // A track that fails to decode does not refuse the run: the recording is still
            // returned, with poseError saying why it has no poses. The error is cleared only when
            // the decoded track holds poses.
            if (poses.track) {
                run.poses = std::move(*poses.track);
                poseError = run.poses.empty() ? "was recorded without the car's poses" : "";
            } else {
                poseError = "has broken poses of its car (" + poses.error + ")";
            }
        }
        // The fields must use up the body exactly. Leftover bytes mean that the writer and the
        // reader disagree about the layout.
        if (!r.done()) throw Broken("bytes follow the end of the body");
        return {std::move(run), {}, poseError};
    } catch (const Broken& e) {
        return {std::nullopt, std::string("the body is broken (") + e.what() + ")", {}};
    }
}

// Ties return false, so the present best stays. A finish in 42 s beats one in 45 s whatever their
// progress, and any finish beats an unfinished run at progress 0.9.
bool betterRun(const RunOutcome& candidate, const RunOutcome& best) {
    const bool finished = candidate.reason == "Finish", bestFinished = best.reason == "Finish";
    if (finished != bestFinished) return finished;
    if (finished) return candidate.seconds < best.seconds;
    return candidate.progress > best.progress;
}

}  // namespace game
