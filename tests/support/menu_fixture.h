#pragma once
// The menu scenes in a real runtime: the shipped assets (or a test folder that links to them), a device
// language, a record stored before the scene loads, and frames of 1/60 s. Language files are read on the
// file reader's worker thread, so settle() waits for the reads before running frames.
#include <optional>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/files.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/ui/ui.h"
#include "state/save_load.h"
#include "test_runtime.h"
#include "ui/lang_system.h"

namespace crtest {

class MenuFixture : public ::testing::Test {
protected:
    // A runtime on the shipped assets (or `assets`) with the given device language.
    void start(const std::string& systemLanguage = "en_US", const std::filesystem::path& assets = {}) {
        auto config = testConfig(dir.path() / "data");
        config.systemLanguage = systemLanguage;
        if (!assets.empty()) config.assetDir = assets;
        runtime = makeRuntime(config);
    }
    // Stores `record` (none: a first start) and loads the scene.
    void load(const std::string& scene, const std::optional<game::Save>& record = std::nullopt) {
        if (!runtime) start();
        if (record) runtime->prefs().set("Save", game::writeSaveJson(*record));
        ASSERT_TRUE(runtime->loadScene(scene)) << runtime->log().lines().back();
    }
    // Lets every started file read finish and the frames after it run (sequences resume, captions follow).
    void settle(int after = 3) {
        runtime->files().drain();
        frames(after);
    }
    void frames(int n) { runFrames(*runtime, n); }
    // A test assets folder: everything shipped, linked, except the folders named in `own`, which the test fills.
    std::filesystem::path assetsWithOwn(std::initializer_list<const char*> own) {
        const auto shipped = cr::RuntimeConfig{}.assetDir;
        const auto assets = dir.path() / "assets";
        std::filesystem::create_directories(assets);
        for (const char* folder : own) std::filesystem::create_directories(assets / folder);
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            if (!std::filesystem::exists(assets / entry.path().filename()))
                std::filesystem::create_directory_symlink(entry.path(), assets / entry.path().filename());
        return assets;
    }

    cr::Scene& scene() { return *runtime->activeScene(); }
    cr::GameObject& object(const std::string& path) { return objectAt(scene(), path); }
    template <class T>
    T& get(const std::string& path) {
        return componentAt<T>(scene(), path);
    }
    // Taps a button the way a finger does: held, then let go over it.
    void tap(const std::string& path) {
        auto& button = get<cr::Button>(path);
        button.press();
        button.release();
    }
    std::string caption(const std::string& buttonPath) { return get<cr::Text>(buttonPath + "/Label").text; }
    game::SaveLoad& store() { return get<game::SaveLoad>("/Main Camera"); }
    game::Save stored() { return game::readSaveJson(runtime->prefs().get("Save")).record; }
    game::Langs& lng() { return game::LangSystem::lng(*runtime); }
    float fader(const std::string& name) {
        float db = 0;
        EXPECT_TRUE(cr::audioMixer(*runtime).getFloat(name, db));
        return db;
    }
    int logCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : runtime->log().lines()) n += l == line;
        return n;
    }
    bool logHas(const std::string& part) const {
        for (const auto& l : runtime->log().lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    TempDir dir;
    std::unique_ptr<cr::Runtime> runtime;
};

}  // namespace crtest
