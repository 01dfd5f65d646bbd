#pragma once
// Runtime: owns what outlives a scene (time, preferences, registry, log, shared services) and the active
// scene, and runs one frame in the fixed order written down in Runtime::frame.
// Only the runtime's own driver (the runner, the window, tests) sees this header; components see GameContext.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame_timings.h"
#include "platform/game_context.h"
#include "platform/registry.h"

namespace cr {

class Scene;

class Runtime : public GameContext {
public:
    explicit Runtime(RuntimeConfig config);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    const RuntimeConfig& config() const { return config_; }
    Registry& registry() { return registry_; }
    // The whole time state, writable: the frame loop and a replay's start set it.
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    FrameTimings& timings() { return timings_; }
    // Every runtime is a GameContext; a platform service handed the context gets its runtime back here.
    static Runtime& of(GameContext& context) { return static_cast<Runtime&>(context); }

    // --- scenes ---
    Scene* activeScene() const { return scene_.get(); }
    // Loads now; on a refused scene file the error is logged, the current scene stays and false is returned.
    // Called from inside a step of the current scene (a frame, a creation step, a pause or quit notification),
    // it cannot free the scene that is running: the load is deferred to the end of the frame, as requestLoad.
    bool loadScene(const std::string& name);
    // Called with every new scene before its creation steps, so systems (physics) can attach.
    void addSceneSetup(std::function<void(Scene&)> setup) { sceneSetups_.push_back(std::move(setup)); }
    // Called after each frame (the window draws here).
    void addFrameListener(std::function<void()> listener) { frameListeners_.push_back(std::move(listener)); }

    // --- one frame of unscaledDt seconds ---
    void frame(double unscaledDt);
    void notifyPause(bool paused);
    void notifyQuit();

private:
    void loadPendingScene();  // the load asked for during the frame, at its end
    // Marks the time while the current scene's components run.
    struct SceneBusy {
        explicit SceneBusy(Runtime& r) : runtime(r) { ++runtime.sceneBusy_; }
        ~SceneBusy() { --runtime.sceneBusy_; }
        Runtime& runtime;
    };

    Registry registry_;
    FrameTimings timings_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::function<void(Scene&)>> sceneSetups_;
    std::vector<std::function<void()>> frameListeners_;
    double fixedAccumulator_ = 0;
    int sceneBusy_ = 0;
};

}  // namespace cr
