#pragma once
// Runtime: owns what outlives a scene (time, preferences, registry, log, shared services) and the active
// scene, and runs one frame in the fixed order written down in Runtime::frame.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/frame_timings.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/time_state.h"

namespace cr {

class Scene;
class PrefsStore;
class FileReader;
class AssetSource;

struct RuntimeConfig {
    // Where shipped files are read from. Without a source of its own, the runtime reads the folder
    // assetDir and then generatedAssetDir (build-time assets: the sounds); the defaults are the build's
    // own folders, so tests and tools find everything without an install.
    std::shared_ptr<const AssetSource> assetSource;
    std::filesystem::path assetDir = CRATERRUN_ASSET_DIR;
    std::filesystem::path generatedAssetDir = CRATERRUN_GENERATED_ASSET_DIR;
    std::filesystem::path dataDir;  // prefs.json lives here
    bool headless = true;
    uint64_t seed = 0;
    std::string systemLanguage;  // empty: read from the environment
    bool echoLog = true;
};

class Runtime {
public:
    explicit Runtime(RuntimeConfig config);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    const RuntimeConfig& config() const { return config_; }
    Registry& registry() { return registry_; }
    Log& log() { return log_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    FrameTimings& timings() { return timings_; }
    Random& random() { return random_; }
    PrefsStore& prefs() { return *prefs_; }
    FileReader& files() { return *files_; }
    // Language code of the device, "ru_RU"-style ("--system-language" overrides the environment).
    const std::string& systemLanguage() const { return systemLanguage_; }
    // The shipped files, by names relative to the assets folder ("scenes/Main.json").
    const AssetSource& assets() const { return *assets_; }
    std::shared_ptr<const AssetSource> assetsShared() const { return assets_; }

    // --- scenes ---
    Scene* activeScene() const { return scene_.get(); }
    // Loads now; on a refused scene file the error is logged, the current scene stays and false is returned.
    // Called from inside a step of the current scene (a frame, a creation step, a pause or quit notification),
    // it cannot free the scene that is running: the load is deferred to the end of the frame, as requestLoad.
    bool loadScene(const std::string& name);
    // Loads after the current frame.
    void requestLoad(std::string name) { pendingLoad_ = std::move(name); }
    bool loadPending() const { return pendingLoad_.has_value(); }
    // Called with every new scene before its creation steps, so systems (physics) can attach.
    void addSceneSetup(std::function<void(Scene&)> setup) { sceneSetups_.push_back(std::move(setup)); }
    // Called after each frame (the window draws here).
    void addFrameListener(std::function<void()> listener) { frameListeners_.push_back(std::move(listener)); }

    // --- one frame of unscaledDt seconds ---
    void frame(double unscaledDt);
    void notifyPause(bool paused);
    // Between the pause notification with true and the one with false (the app is in the background).
    bool appPaused() const { return appPaused_; }
    void notifyQuit();

    // --- state that outlives scenes: one instance of T for the whole run ---
    template <class T>
    T& shared() {
        auto& slot = shared_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    template <class T>
    void setShared(std::shared_ptr<T> value) { shared_[std::type_index(typeid(T))] = std::move(value); }

private:
    void finishFrame();
    // Marks the time while the current scene's components run.
    struct SceneBusy {
        explicit SceneBusy(Runtime& r) : runtime(r) { ++runtime.sceneBusy_; }
        ~SceneBusy() { --runtime.sceneBusy_; }
        Runtime& runtime;
    };

    RuntimeConfig config_;
    Registry registry_;
    Log log_;
    TimeState time_;
    FrameTimings timings_;
    Random random_;
    std::unique_ptr<PrefsStore> prefs_;
    std::shared_ptr<const AssetSource> assets_;
    std::unique_ptr<FileReader> files_;
    std::string systemLanguage_;
    std::unique_ptr<Scene> scene_;
    std::optional<std::string> pendingLoad_;
    std::vector<std::function<void(Scene&)>> sceneSetups_;
    std::vector<std::function<void()>> frameListeners_;
    // Looked up several times a frame: hashed by the address of the type's name, which the whole game,
    // linked into one executable, holds once per type (the standard hash reads the whole name).
    struct TypeKeyHash {
        size_t operator()(std::type_index t) const noexcept { return std::hash<const void*>{}(t.name()); }
    };
    std::unordered_map<std::type_index, std::shared_ptr<void>, TypeKeyHash> shared_;
    double fixedAccumulator_ = 0;
    bool appPaused_ = false;
    int sceneBusy_ = 0;
};

}  // namespace cr
