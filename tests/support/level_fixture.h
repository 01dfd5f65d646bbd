#pragma once
// A level scene in a real runtime: the shipped assets, a record stored before the scene loads, and frames
// of 1/60 s as in the headless runner. Test-only level scenes (another level name on the same content)
// live in a temporary assets folder that links to the shipped one.
#include <functional>
#include <iterator>

#include "level/level_ui.h"
#include "platform/object.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs.h"
#include "state/save_load.h"
#include "test_runtime.h"
#include "vehicle/player_move.h"

namespace crtest {

// Height of a level scene's ground line ("Land") at x, for placing things on it.
inline float groundAt(const nlohmann::json& level, float x) {
    for (const auto& o : level["objects"]) {
        if (o.value("name", "") != "Land") continue;
        const auto& pts = o["components"][0]["points"];
        for (size_t i = 1; i < pts.size(); ++i) {
            const float x0 = pts[i - 1][0], y0 = pts[i - 1][1], x1 = pts[i][0], y1 = pts[i][1];
            if (x >= x0 && x <= x1) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
    }
    ADD_FAILURE() << "no ground at " << x;
    return 0;
}

class LevelFixture : public ::testing::Test {
protected:
    // Stores `record` as the player's progress, then loads the scene.
    void loadLevel(const std::string& scene, const game::Save& record = game::Save{}) {
        if (!runtime) makeTestRuntime(cr::RuntimeConfig{}.assetDir);
        runtime->prefs().set("Save", game::writeSaveJson(record));
        ASSERT_TRUE(runtime->loadScene(scene)) << runtime->log().lines().back();
    }
    // A level scene under another name (the name decides the reward and the raise), with the same content.
    // `edit` may change the copied scene's text (another car template, say).
    void loadLevelAs(const std::string& name, const std::string& content, const game::Save& record = game::Save{},
                     const std::function<std::string(std::string)>& edit = nullptr) {
        const auto shipped = cr::RuntimeConfig{}.assetDir;
        const auto assets = dir.path() / "assets";
        std::filesystem::create_directories(assets / "scenes");
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            if (entry.path().filename() != "scenes" && !std::filesystem::exists(assets / entry.path().filename()))
                std::filesystem::create_directory_symlink(entry.path(), assets / entry.path().filename());
        // A shipped scene, or one of the tests' own (tests/data/scenes: the proving ground).
        auto source = shipped / "scenes" / (content + ".json");
        if (!std::filesystem::exists(source)) source = std::filesystem::path(CRATERRUN_TEST_DATA) / "scenes" / (content + ".json");
        std::ifstream in(source);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writeFile(assets / "scenes" / (name + ".json"), edit ? edit(text) : text);
        makeTestRuntime(assets);
        loadLevel(name, record);
    }
    // A Russian device, so a fresh record plays in Russian, the texts the tests compare with.
    void makeTestRuntime(const std::filesystem::path& assets, const std::string& systemLanguage = "ru_RU") {
        auto config = testConfig(dir.path() / "data");
        config.systemLanguage = systemLanguage;
        config.assetDir = assets;
        runtime = makeRuntime(config);
        if (moreTypes) moreTypes(runtime->registry());
    }

    void frames(int n) { runFrames(*runtime, n); }
    // Runs frames until the condition holds or `limit` frames have passed; returns the frames run.
    template <class F>
    int framesUntil(F&& done, int limit) {
        int n = 0;
        while (!done() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    cr::Scene& scene() { return *runtime->activeScene(); }
    cr::GameObject& car() { return *scene().findWithTag("Car"); }
    game::PlayerMove& pm() { return *car().getComponent<game::PlayerMove>(); }
    cr::RigidBody& body() { return *car().getComponent<cr::RigidBody>(); }
    game::LevelUI& level() { return *scene().findComponent<game::LevelUI>(); }
    game::SaveLoad& store() { return *scene().findComponent<game::SaveLoad>(); }
    game::Save stored() { return game::readSaveJson(runtime->prefs().get("Save")).record; }
    cr::GameObject* object(const std::string& path) { return scene().findPath(path, nullptr); }
    bool logHas(const std::string& text) const {
        for (const auto& l : runtime->log().lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : runtime->log().lines()) n += l.find(text) != std::string::npos;
        return n;
    }
    // Puts the car somewhere else at rest (the physics takes the new pose as a teleport).
    void placeCar(float x, float y, float rotation = 0) {
        car().setPosition({x, y, car().position().z});
        car().setRotation(rotation);
        body().setVelocity({0, 0});
        body().setAngularVelocity(0);
    }

    TempDir dir;
    std::unique_ptr<cr::Runtime> runtime;
    // Test-only component types, registered in every runtime the fixture makes from now on.
    std::function<void(cr::Registry&)> moreTypes;
};

}  // namespace crtest
