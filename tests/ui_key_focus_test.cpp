// A key acts through the bound button the player sees on top: with the pause panel open, Escape resumes
// rather than pausing again through the pause button underneath.
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

// Builds a runtime on a temporary directory, writes a scene with two overlapping canvases into it,
// and drives that scene with the Escape key alone. Both canvases hold a button bound to Escape,
// one showing the panel and the other hiding it, so the panel's state after each tap tells which
// button acted.
TEST(UiKeys, AKeyPressesOnlyTheTopmostShownButtonBoundToIt) {
    TempDir dir;
    auto config = testConfig(dir.path() / "data");
    // Must match the folder the scene is written to below, or loadScene will not find it.
    config.assetDir = dir.path() / "assets";
    auto runtime = makeRuntime(config);
    writeFile(dir.path() / "assets" / "scenes" / "Keys.json", R"({"objects": [
      {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "PauseButton", "components": [
          {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"},
          {"type": "Button", "keys": ["Escape"], "onClick": [{"target": "/Panel", "call": "GameObject.SetActive", "arg": true}]}]}]},
      {"name": "Panel", "active": false, "components": [{"type": "Canvas", "sortOrder": 5}], "children": [
        {"name": "Resume", "components": [
          {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"},
          {"type": "Button", "keys": ["Escape"], "onClick": [{"target": "/Panel", "call": "GameObject.SetActive", "arg": false}]}]}]}
    ]})");
    ASSERT_TRUE(runtime->loadScene("Keys"));
    auto& scene = *runtime->activeScene();
    auto* ui = cr::uiSystemOf(scene);
    auto* panel = scene.findPath("/Panel", nullptr);
    auto tap = [&] {
        ui->key("Escape", true);
        ui->key("Escape", false);
        runFrames(*runtime, 1);
    };
    tap();
    EXPECT_TRUE(panel->activeSelf()) << "the pause button opened the panel";
    // Held down without the lift, so that the pressed state of both buttons can be read before the
    // click hides the panel.
    ui->key("Escape", true);
    EXPECT_TRUE(scene.findPath("/Panel/Resume", nullptr)->getComponent<cr::Button>()->isPressed());
    EXPECT_FALSE(scene.findPath("/Hud/PauseButton", nullptr)->getComponent<cr::Button>()->isPressed());
    ui->key("Escape", false);
    runFrames(*runtime, 1);
    EXPECT_FALSE(panel->activeSelf()) << "Escape closed it through the button on top";
    // With the panel hidden again, the same key goes back to the pause button.
    tap();
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
}  // namespace crtest
