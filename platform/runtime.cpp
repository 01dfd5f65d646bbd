#include "platform/runtime.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>

#include "platform/file_text.h"
#include "platform/files.h"
#include "platform/folder_asset_source.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace cr {

GameContext::GameContext(RuntimeConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      prefs_(std::make_unique<PrefsStore>(config_.dataDir / "prefs.json", log_)),
      assets_(config_.assetSource ? config_.assetSource
                                  : std::make_shared<FolderAssetSource>(std::vector<std::filesystem::path>{
                                        config_.assetDir, config_.generatedAssetDir})),
      files_(std::make_unique<FileReader>(assets_)),
      systemLanguage_(config_.systemLanguage.empty() ? systemLanguageFromEnvironment() : config_.systemLanguage) {
    log_.setEcho(config_.echoLog);
}

GameContext::~GameContext() = default;

size_t GameContext::nextSharedSlot() {
    static std::atomic<size_t> next{0};  // type numbers only: which service a number stands for never changes
    return next++;
}

Runtime::Runtime(RuntimeConfig config) : GameContext(std::move(config)) {}

Runtime::~Runtime() {
    scene_.reset();  // components first, while every shared service still exists
}

static bool isPlainSceneName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

bool Runtime::loadScene(const std::string& name) {
    if (sceneBusy_ > 0) {
        log_.write("scene '" + name + "' is loaded at the end of the frame: a load during a step of the running scene would free it");
        pendingLoad_ = name;
        return true;
    }
    pendingLoad_.reset();
    if (!isPlainSceneName(name)) {
        log_.write("error: scene name '" + name + "' refused: only letters, digits, '_' and '-' are allowed");
        return false;
    }
    const std::string file = "assets/scenes/" + name + ".json";
    const FileText read = assets_->read("scenes/" + name + ".json");
    if (!read.text) {
        if (read.errorNumber == ENOENT)
            log_.write("error: scene '" + name + "' not found (" + file + ")");
        else
            log_.write("error: scene '" + name + "' refused: " + file + " cannot be read (" + read.error + ")");
        return false;
    }
    Json parsed;
    if (auto problem = parseJsonText(*read.text, parsed)) {
        log_.write("error: scene '" + name + "' refused: " + file + ": " + *problem);
        return false;
    }
    auto next = std::make_unique<Scene>(*this, name);
    for (auto& setup : sceneSetups_) setup(*next);
    const LoadResult built = buildScene(*this, *next, parsed, file);
    if (!built.ok) {
        log_.write("error: scene '" + name + "' refused: " + built.error);
        return false;
    }
    scene_.reset();  // the old scene's components go before the new scene's creation steps
    scene_ = std::move(next);
    fixedAccumulator_ = 0;
    SceneBusy busy(*this);
    scene_->createAll();
    return true;
}

// One frame, always in this order:
//   1. deliver finished file reads (their handlers run on the game thread);
//   2. advance game time by the scaled frame length;
//   3. start-up steps of components created since the last frame;
//   4. as many physics steps as the accumulated scaled time allows: every component's fixed step, then the
//      world step with its contact and trigger reports (newly created components start before each step);
//      then the physics places interpolated bodies between the last two steps for display;
//   5. per-frame steps;
//   6. timed sequences whose waits are over;
//   7. late systems (interpolation, animation, audio), then frame listeners (the window draws);
//   8. destroyed objects are freed; a scene load asked for during the frame happens now.
void Runtime::frame(double unscaledDt) {
    files_->deliver();
    Scene* scene = scene_.get();
    time_.unscaledDeltaTime = static_cast<float>(unscaledDt);
    time_.deltaTime = static_cast<float>(unscaledDt * time_.timeScale);
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaledDt;
    ++time_.frameCount;
    // One clock for the frame: each reading ends one timed phase and begins the next.
    LapClock clock;
    if (scene) {
        SceneBusy busy(*this);
        scene->startPending();
        fixedAccumulator_ += time_.deltaTime;
        int steps = 0;
        constexpr int kMaxStepsPerFrame = 10;  // a stalled frame must not snowball into ever more steps
        while (time_.fixedDeltaTime > 0 && fixedAccumulator_ >= time_.fixedDeltaTime && steps < kMaxStepsPerFrame) {
            const float dt = time_.fixedDeltaTime;
            fixedAccumulator_ -= dt;
            ++steps;
            ++time_.fixedStepCount;
            time_.inFixedStep = true;
            scene->fixedStep(dt, clock);
            time_.inFixedStep = false;
            scene->startPending();
        }
        if (steps == kMaxStepsPerFrame) fixedAccumulator_ = 0;
        time_.fixedInterpolation =
            time_.fixedDeltaTime > 0 ? static_cast<float>(fixedAccumulator_ / time_.fixedDeltaTime) : 0.0f;
        scene->afterFixedSteps();
        clock.lap(timings_.physicsSeconds);
        scene->startPending();
        scene->frameStep();
        scene->runSequences(time_.time, time_.frameCount);
        scene->lateFrame(time_.deltaTime);
        clock.lap(timings_.logicSeconds);
    }
    {
        SceneBusy busy(*this);  // listeners draw the scene
        for (auto& listener : frameListeners_) listener();
        clock.lap(timings_.drawSeconds);
    }
    ++timings_.frames;
    // The frame's end, inline: most frames destroy nothing and load nothing.
    if (scene_) scene_->flushDestroyed();
    if (pendingLoad_) loadPendingScene();
}

void Runtime::loadPendingScene() {
    const std::string name = *pendingLoad_;
    loadScene(name);
}

void Runtime::notifyPause(bool paused) {
    appPaused_ = paused;
    SceneBusy busy(*this);
    if (scene_) scene_->broadcastPause(paused);
}

void Runtime::notifyQuit() {
    SceneBusy busy(*this);
    if (scene_) scene_->broadcastQuit();
}

}  // namespace cr
