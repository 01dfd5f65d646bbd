#pragma once
// A real runtime for in-process tests: a temporary data folder, a fixed seed, every component type of the
// game registered, no window and no sound device. Frames are 1/60 s as in the headless runner.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "platform/platform_setup.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace crtest {

// A fresh, empty folder under the system temp dir, removed when the fixture goes.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "craterrun";
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        path_ = std::filesystem::temp_directory_path() / ("craterrun_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline cr::RuntimeConfig testConfig(const std::filesystem::path& dataDir) {
    cr::RuntimeConfig config;
    config.dataDir = dataDir;
    config.headless = true;
    config.seed = 12345;
    config.echoLog = false;
    return config;
}

// Everything registered and installed, as the game binary does it.
inline std::unique_ptr<cr::Runtime> makeRuntime(cr::RuntimeConfig config) {
    cr::ScriptActions actions;
    return makeGameRuntime(config, actions);
}

inline void runFrames(cr::Runtime& runtime, int frames) {
    for (int i = 0; i < frames; ++i) runtime.frame(1.0 / 60.0);
}

// The object at a path of the scene, and a component on it; a test that names a missing one fails loudly.
inline cr::GameObject& objectAt(cr::Scene& scene, const std::string& path) {
    cr::GameObject* o = scene.findPath(path, nullptr);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}
template <class T>
T& componentAt(cr::Scene& scene, const std::string& path) {
    T* c = objectAt(scene, path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
}

// Writes a scene file into an assets folder of the test's own.
inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace crtest
