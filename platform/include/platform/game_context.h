#pragma once
// GameContext: all a game component sees of the runtime. The log, the random numbers, the time (read only;
// the time scale and the physics step are set through their own calls), preferences, a scene load after the
// frame, and typed services that outlive scenes. Driving frames and loading scenes now stay with the runtime.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/runtime_config.h"
#include "platform/time_state.h"

namespace cr {

class PrefsStore;
class FileReader;
class AssetSource;

class GameContext {
public:
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    Log& log() { return log_; }
    Random& random() { return random_; }
    const TimeState& time() const { return time_; }
    // Game time runs at this multiple of real time (0 freezes it: the pause menu).
    void setTimeScale(float scale) { time_.timeScale = scale; }
    // Length of one physics step in game seconds (slow motion shortens it to keep steps per real second).
    void setPhysicsStep(float seconds) { time_.fixedDeltaTime = seconds; }
    void setTargetFrameRate(int framesPerSecond) { time_.targetFrameRate = framesPerSecond; }

    PrefsStore& prefs() { return *prefs_; }
    FileReader& files() { return *files_; }
    // Language code of the device, "ru_RU"-style ("--system-language" overrides the environment).
    const std::string& systemLanguage() const { return systemLanguage_; }
    // The folder of the player's data (prefs.json, recorded runs).
    const std::filesystem::path& dataDir() const { return config_.dataDir; }
    // The shipped files, by names relative to the assets folder ("scenes/Main.json").
    const AssetSource& assets() const { return *assets_; }
    std::shared_ptr<const AssetSource> assetsShared() const { return assets_; }

    // Loads the scene after the current frame.
    void requestLoad(std::string name) { pendingLoad_ = std::move(name); }
    bool loadPending() const { return pendingLoad_.has_value(); }
    // Between the pause notification with true and the one with false (the app is in the background).
    bool appPaused() const { return appPaused_; }

    // --- state that outlives scenes: one instance of T for the whole run ---
    // Looked up many times a frame: each type gets a number of its own on first use, and its service is
    // one index away.
    template <class T>
    T& shared() {
        const size_t slot = sharedSlot<T>();
        if (slot < shared_.size())
            if (void* made = shared_[slot].get()) return *static_cast<T*>(made);  // inline: the usual case
        return makeShared<T>();
    }
    template <class T>
    void setShared(std::shared_ptr<T> value) { sharedSlotOf<T>() = std::move(value); }

protected:
    explicit GameContext(RuntimeConfig config);
    ~GameContext();

    RuntimeConfig config_;
    Log log_;
    TimeState time_;
    Random random_;
    std::unique_ptr<PrefsStore> prefs_;
    std::shared_ptr<const AssetSource> assets_;
    std::unique_ptr<FileReader> files_;
    std::string systemLanguage_;
    std::optional<std::string> pendingLoad_;
    std::vector<std::shared_ptr<void>> shared_;  // every service, by its type's number; null: not made yet

private:
    // Numbers types in the order they are first asked for; the same number in every context.
    static size_t nextSharedSlot();
    template <class T>
    static size_t sharedSlot() {
        static const size_t slot = nextSharedSlot();
        return slot;
    }
    // The first lookup of a service: kept out of line so the lookups of every frame stay a few instructions.
    template <class T>
    [[gnu::noinline]] T& makeShared() {
        auto& owned = sharedSlotOf<T>();
        if (!owned) owned = std::make_shared<T>();
        return *static_cast<T*>(owned.get());
    }
    template <class T>
    std::shared_ptr<void>& sharedSlotOf() {
        const size_t slot = sharedSlot<T>();
        if (slot >= shared_.size()) shared_.resize(slot + 1);
        return shared_[slot];
    }

protected:
    bool appPaused_ = false;
};

}  // namespace cr
