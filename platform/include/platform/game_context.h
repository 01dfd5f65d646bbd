#pragma once
// GameContext: all a game component sees of the runtime. The log, the random numbers, the time (read only;
// the time scale and the physics step are set through their own calls), preferences, a scene load after the
// frame, and typed services that outlive scenes. Driving frames and loading scenes now stay with the runtime.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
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
    // Looked up many times a frame: each type gets a number of its own on first use, and a service already
    // made is one index away; the map owns the services and is searched only the first time.
    template <class T>
    T& shared() {
        const size_t slot = sharedSlot<T>();
        if (slot < quickShared_.size() && quickShared_[slot]) return *static_cast<T*>(quickShared_[slot]);
        auto& owned = shared_[std::type_index(typeid(T))];
        if (!owned) owned = std::make_shared<T>();
        rememberShared(slot, owned.get());
        return *static_cast<T*>(owned.get());
    }
    template <class T>
    void setShared(std::shared_ptr<T> value) {
        auto& owned = shared_[std::type_index(typeid(T))];
        owned = std::move(value);
        rememberShared(sharedSlot<T>(), owned.get());
    }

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
    // The owner of every service; searched on a type's first lookup only, hashed by the address of the
    // type's name, which the whole game, linked into one executable, holds once per type.
    struct TypeKeyHash {
        size_t operator()(std::type_index t) const noexcept { return std::hash<const void*>{}(t.name()); }
    };
    std::unordered_map<std::type_index, std::shared_ptr<void>, TypeKeyHash> shared_;
    std::vector<void*> quickShared_;  // by type number: what shared_ holds, or null

private:
    // Numbers types in the order they are first asked for; the same number in every context.
    static size_t nextSharedSlot();
    template <class T>
    static size_t sharedSlot() {
        static const size_t slot = nextSharedSlot();
        return slot;
    }
    void rememberShared(size_t slot, void* service) {
        if (slot >= quickShared_.size()) quickShared_.resize(slot + 1, nullptr);
        quickShared_[slot] = service;
    }

protected:
    bool appPaused_ = false;
};

}  // namespace cr
