#pragma once
// The windowed run: a resizable window (F11 toggles full screen) drawn at the drawable size (sharp on
// high-DPI screens), frames paced to TimeState::targetFrameRate, and input for the scene's UI — the mouse
// (pointer 0), each finger its own pointer (1, 2, ...), the keyboard by SDL key names, and gamepads
// mapped onto the same key names. Minimising, going to the background or losing focus pauses the app;
// closing the window, SIGINT or SIGTERM end the run (the runner then sends the quit notification).
#include <memory>
#include <string>

#include "platform/runner/headless.h"

namespace cr {

class Runtime;

class WindowDriver : public FrameDriver {
public:
    // Opens the window; null with `error` set when there is no display. `rendererFlag` is the
    // `--renderer` value ("" when not given; see renderer_choice.h).
    static std::unique_ptr<WindowDriver> open(Runtime& runtime, const std::string& rendererFlag, std::string& error);
    ~WindowDriver() override;

    bool beginFrame(Runtime& runtime, double& unscaledDt) override;

    struct Impl;

private:
    explicit WindowDriver(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

}  // namespace cr
