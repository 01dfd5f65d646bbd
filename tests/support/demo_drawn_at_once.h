#pragma once
// The Demo scene loaded and drawn whole in one frame, with no budget: the picture the spread-out ways of
// drawing it (text budgets, held scenes, background and kept rasters) must end in.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/offscreen.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "test_assets.h"
#include "test_runtime.h"

namespace crtest {

class DemoDrawnAtOnce : public ::testing::Test {
protected:
    void SetUp() override {
        auto config = testConfig(dir_.path() / "data");
        config.assetDir = assetsWithTestScenes(dir_.path());
        runtime = makeRuntime(config);
        ASSERT_TRUE(runtime->loadScene("Demo")) << runtime->log().lines().back();
        runtime->frame(1.0 / 60);
        atOnce = std::make_unique<cr::OffscreenRenderer>(*runtime, 1280, 720);
        ASSERT_TRUE(atOnce->ok());
        atOnce->render(runtime->activeScene());
        ASSERT_TRUE(atOnce->lastFrameComplete());
    }

    TempDir dir_;
    std::unique_ptr<cr::Runtime> runtime;
    std::unique_ptr<cr::OffscreenRenderer> atOnce;
};

}  // namespace crtest
