#pragma once
// Physics tests: a runtime on an asset folder of the test's own (scenes, templates, materials) that carries
// the project's real collision layer table, and a component that records the contact reports it gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "test_runtime.h"

namespace crtest {

struct ContactLog {
    std::vector<std::string> lines;  // "collision Ball<-Ground", "enter Zone<-Ball", "exit Zone<-Ball"
    std::vector<cr::Contact> contacts;
    // Lets a test act from inside a report: (receiver, what, other).
    std::function<void(cr::GameObject&, const std::string&, cr::GameObject&)> onReport;
    int count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
};

class ContactProbe : public cr::Component {
public:
    void onCollisionBegin(const cr::Contact& c) override {
        log().contacts.push_back(c);
        note("collision", *c.other);
    }
    void onTriggerBegin(cr::GameObject& other) override { note("enter", other); }
    void onTriggerEnd(cr::GameObject& other) override { note("exit", other); }

private:
    void note(const std::string& what, cr::GameObject& other) {
        log().lines.push_back(what + " " + object().name() + "<-" + other.name());
        if (auto& hook = log().onReport) hook(object(), what, other);
    }
    ContactLog& log() { return runtime().shared<ContactLog>(); }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto config = testConfig(dir.path() / "data");
        config.assetDir = dir.path() / "assets";
        std::filesystem::create_directories(config.assetDir / "data");
        std::filesystem::copy_file(std::filesystem::path(CRATERRUN_ASSET_DIR) / cr::kLayerTableFile,
                                   config.assetDir / cr::kLayerTableFile);
        // The platform alone: these tests need no game component.
        cr::ScriptActions actions;
        runtime = cr::makePlatformRuntime(config, actions);
        runtime->registry().add<ContactProbe>("ContactProbe");
    }

    void file(const std::string& relative, const std::string& text) { writeFile(dir.path() / "assets" / relative, text); }

    // Loads a scene from a JSON literal; fails the test when it is refused.
    void load(const std::string& json) {
        file("scenes/T.json", json);
        ASSERT_TRUE(runtime->loadScene("T")) << lastLog();
    }
    bool tryLoad(const std::string& json) {
        file("scenes/T.json", json);
        return runtime->loadScene("T");
    }
    std::string lastLog() const { return runtime->log().lines().empty() ? "" : runtime->log().lines().back(); }

    cr::Scene& scene() { return *runtime->activeScene(); }
    cr::GameObject& obj(const std::string& path) {
        auto* o = scene().findPath(path, nullptr);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& comp(const std::string& path) {
        auto* c = obj(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
    cr::PhysicsWorld& world() { return *scene().system<cr::PhysicsWorld>(); }
    ContactLog& contacts() { return runtime->shared<ContactLog>(); }

    // Physics time: frames of 1/50 s, one step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i) runtime->frame(0.02);
    }
    void seconds(double s) { steps(static_cast<int>(s * 50 + 0.5)); }

    TempDir dir;
    std::unique_ptr<cr::Runtime> runtime;
};

// `text` with its first `from` replaced by `to` (a variant of a scene literal).
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("'" + from + "' is not in the text");
    return text.replace(at, from.size(), to);
}

// A flat static ground from x = -50 to 50 with its top at y = 0.
inline std::string groundEntry(int layer = 9) {
    return R"({"name": "Ground", "tag": "Land", "layer": )" + std::to_string(layer) +
           R"(, "position": [0, -0.5], "components": [{"type": "BoxCollider", "size": [100, 1]}, {"type": "ContactProbe"}]})";
}

}  // namespace crtest
