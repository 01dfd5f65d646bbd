#pragma once
// Probe: a test component that writes every call it gets into the runtime's ProbeLog, so tests can check
// the order in which the runtime drives components.
#include <functional>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace crtest {

struct ProbeLog {
    std::vector<std::string> lines;
    std::function<void(class Probe&)> onFrameHook;  // lets a test act from inside a per-frame step
    std::function<void(class Probe&)> onStartHook;  // ...or from inside a start-up step
    void clear() { lines.clear(); }
};

class Probe : public cr::Component {
public:
    std::string label;
    cr::ObjectRef target;
    std::vector<cr::ObjectRef> targets;
    double waitSeconds = 1;
    int frames = 0;
    int fixedSteps = 0;

    void onCreate() override { note("create"); }
    void onStart() override {
        note("start");
        if (auto& hook = log().onStartHook) hook(*this);
    }
    void onFrame() override {
        ++frames;
        note("frame");
        if (auto& hook = log().onFrameHook) hook(*this);
    }
    void onFixedStep() override {
        ++fixedSteps;
        note("fixed");
    }
    void onAppPause(bool paused) override { note(paused ? "pause" : "resume"); }
    void onAppQuit() override { note("quit"); }
    void onDestroy() override { note("destroy"); }

    cr::Sequence Waiter() {
        note("wait-begin");
        co_await cr::WaitSeconds{waitSeconds};
        note("wait-end");
    }
    void StartWaiter() { startSequence(Waiter()); }

    void note(const std::string& what) { log().lines.push_back(what + ":" + label); }
    ProbeLog& log() { return runtime().shared<ProbeLog>(); }
};

inline void registerProbe(cr::Registry& registry) {
    registry.add<Probe>("Probe")
        .field("label", &Probe::label)
        .field("target", &Probe::target)
        .field("targets", &Probe::targets)
        .field("waitSeconds", &Probe::waitSeconds)
        .readOnly("frames", &Probe::frames)
        .op("StartWaiter", &Probe::StartWaiter);
}

// Lines of the log that begin with `prefix` ("frame:", "create:").
inline std::vector<std::string> linesStarting(const ProbeLog& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& l : log.lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

}  // namespace crtest
