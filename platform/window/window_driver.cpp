#include "platform/window/window_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <thread>
#include <sys/resource.h>
#include <time.h>

#include <SDL.h>

#include "platform/prefs.h"
#include "platform/render/camera_view.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_link.h"
#include "platform/input_device.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/ui_bridge.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/gamepad_keys.h"
#include "platform/window/key_holds.h"
#include "platform/window/pause_state.h"
#include "platform/window/pointer_ids.h"
#include "platform/window/renderer_choice.h"
#include "platform/window/scene_hold.h"
#include "platform/render/screen_signature.h"

namespace cr {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
constexpr size_t kSpriteBudget = 256u << 20;
constexpr size_t kTextBudget = 32u << 20;
// New sprites rasterised per frame, in seconds: a new scene comes in over a few frames, none of them long.
constexpr double kRasterSecondsPerFrame = 0.006;
// New text lines rendered per frame, in seconds: a level's first frame has a screenful of them.
constexpr double kTextSecondsPerFrame = 0.006;
// Seconds of CPU time the calling thread has used: a frame that took long on the clock but not on this
// thread waited for the machine (other processes, the X server), not for the game's own work.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The game thread's kernel time (seconds) and page faults so far: a frame's CPU time spent in the kernel,
// faulting in fresh memory or reclaiming it for others on a crowded machine, is not the game's drawing.
struct KernelShare {
    double seconds = 0;
    long faults = 0;
};
KernelShare threadKernelShare() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) * 1e-6,
            u.ru_minflt + u.ru_majflt};
}

// The system's monotonic clock in seconds: the windowed benchmark reads the start-up log against its own.
double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Threads that rasterise sprites: a large one takes tens of milliseconds, so none is made on the game
// thread; a screen's dozen sprites in parallel bring it in sooner (a large one also splits into bands).
int rasterWorkers() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 6u)) - 1; }

PadButton padButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return PadButton::Other;
    }
}

PadAxis padAxis(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
        default: return PadAxis::Other;
    }
}

SDL_Window* makeWindow() {
    SDL_Window* window = SDL_CreateWindow("Crater Run", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window) SDL_SetWindowMinimumSize(window, 320, 180);
    return window;
}

// The rasteriser behind an OpenGL renderer ("" when it is not one): its context is current right after
// SDL_CreateRenderer.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0)
        return {};
    using GetString = const unsigned char*(SDLCALL*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Without a GPU device node Mesa can only rasterise in software, so the costly OpenGL probe is skipped.
bool noGpuDevice() {
    for (const char* node : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"}) {
        std::error_code ec;
        if (std::filesystem::exists(node, ec)) return false;
    }
    return true;
}

}  // namespace

struct WindowDriver::Impl {
    Runtime& runtime;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
    FramePacer pacer;
    PauseState pause;
    KeyHolds holds;
    PointerIds fingers;
    struct Pad {
        SDL_GameController* controller;
        std::unique_ptr<GamepadKeys> keys;
    };
    std::map<SDL_JoystickID, Pad> pads;
    bool subsystems = false;
    ScreenSignature lastDrawn;
    bool exposed = true;  // the window's pixels may have been lost: draw the next frame whatever it holds
    int stillFrames = 0;
    long framesSkipped = 0;
    // What the run cost, logged when the window closes (the windowed benchmark reads it).
    long frames = 0, slowFrames = 0, slowCpuFrames = 0;
    double longestFrame = 0, longestWork = 0, longestCpuWork = 0, seconds = 0;
    std::chrono::steady_clock::time_point workStart;
    double workCpuStart = 0;
    KernelShare kernelStart;
    // A scene's first frames: when it was first drawn, and whether its whole picture has been yet.
    const Scene* sceneShown = nullptr;
    long sceneFirstFrame = 0;
    double sceneFirstAt = 0;
    bool sceneComplete = true;
    SceneHold hold;  // when a new scene is drawn
    // CRATERRUN_FRAME_LOG set: every frame over 16.7 ms of work is logged with where its time went.
    const bool frameLog = std::getenv("CRATERRUN_FRAME_LOG") != nullptr;
    FrameTimings timingsBefore;
    double renderSeconds = 0, presentSeconds = 0, signatureSeconds = 0;

    explicit Impl(Runtime& rt) : runtime(rt) {}
    ~Impl() {
        if (frames > 0) {
            char line[320];
            std::snprintf(line, sizeof line,
                          "window: %ld frames in %.1f s (%.1f a second), %ld drawn, longest %.1f ms apart; "
                          "%ld took over 16.7 ms of work, the longest %.1f ms; %ld over 16.7 ms of the game "
                          "thread's CPU time, the longest %.1f ms",
                          frames, seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0,
                          frames - framesSkipped, longestFrame * 1000, slowFrames, longestWork * 1000,
                          slowCpuFrames, longestCpuWork * 1000);
            runtime.log().write(line);
        }
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad.controller);
        scene.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (subsystems) SDL_QuitSubSystem(kSubsystems);
    }

    void logSlowFrame(double work, double cpu) {
        const FrameTimings& t = runtime.timings();
        const KernelShare kernel = threadKernelShare();
        char line[480];
        std::snprintf(line, sizeof line,
                      "frame %ld: %.1f ms of work (%.1f ms of the game thread's CPU time, %.1f of it in the kernel, "
                      "%ld page faults): physics %.1f, logic %.1f, "
                      "draw %.1f (signature %.1f, render %.1f, present %.1f), the rest %.1f; sprites rasterised so "
                      "far %ld",
                      frames - 1, work * 1000, cpu * 1000, (kernel.seconds - kernelStart.seconds) * 1000,
                      kernel.faults - kernelStart.faults, (t.physicsSeconds - timingsBefore.physicsSeconds) * 1000,
                      (t.logicSeconds - timingsBefore.logicSeconds) * 1000,
                      (t.drawSeconds - timingsBefore.drawSeconds) * 1000, signatureSeconds * 1000,
                      renderSeconds * 1000, presentSeconds * 1000,
                      (work - (t.physicsSeconds - timingsBefore.physicsSeconds) - (t.logicSeconds - timingsBefore.logicSeconds) -
                       (t.drawSeconds - timingsBefore.drawSeconds)) * 1000,
                      static_cast<long>(scene->sprites().stats().rasterised));
        runtime.log().write(line);
    }

    UiInput* ui() { return runtime.activeScene() ? sceneUi(*runtime.activeScene()) : nullptr; }

    // A frame that would show exactly what is on screen already (a menu at rest, a paused level) is not
    // drawn again: its signature (the world's visible state and the UI's paint calls) has not changed.
    // A few frames after a change are still drawn (sprites settle on their exact raster size), and one a
    // second whatever happens, so nothing the signature might miss stays stale for long.
    static constexpr int kSettleFrames = 4;
    static constexpr int kRefreshFrames = 60;
    void draw() {
        const auto t0 = std::chrono::steady_clock::now();
        const ScreenSignature now = scene->signature(runtime.activeScene());
        const auto t1 = std::chrono::steady_clock::now();
        signatureSeconds = std::chrono::duration<double>(t1 - t0).count();
        renderSeconds = presentSeconds = 0;
        stillFrames = now == lastDrawn ? stillFrames + 1 : 0;
        lastDrawn = now;
        Scene* active = runtime.activeScene();
        if (hold.asksOnly(active, exposed, t1)) {
            scene->prepare(active, hold.uploadSeconds());
            if (frameLog) logSceneStart(false);
            if (!hold.askedOnly(scene->lastFrameComplete(),
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count())) {
                ++framesSkipped;
                return;
            }
        }
        if (!exposed && !hold.due() && stillFrames >= kSettleFrames && stillFrames % kRefreshFrames != 0) {
            ++framesSkipped;
            return;
        }
        scene->render(runtime.activeScene());
        // The software renderer draws its queued commands here: "render" is the drawing, "present" only the
        // hand-over to the display.
        SDL_RenderFlush(renderer);
        const auto t2 = std::chrono::steady_clock::now();
        SDL_RenderPresent(renderer);
        renderSeconds = std::chrono::duration<double>(t2 - t1).count();
        presentSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t2).count();
        exposed = false;
        hold.drawn();
        if (!scene->lastFrameComplete()) stillFrames = 0;  // sprites still to come: keep drawing
        if (frameLog) logSceneStart(true);
    }

    // With the frame log on: when a new scene's picture is first whole on screen (every sprite and line in
    // it), counted from the frame it became the active scene.
    void logSceneStart(bool presented) {
        const Scene* active = runtime.activeScene();
        const double now = monotonicSeconds();
        if (active != sceneShown) {
            sceneShown = active;
            sceneFirstFrame = frames - 1;
            sceneFirstAt = now;
            sceneComplete = false;
        }
        if (sceneComplete || !presented || !active || !scene->lastFrameComplete()) return;
        sceneComplete = true;
        char line[200];
        std::snprintf(line, sizeof line,
                      "window: scene '%s' whole at frame %ld, %ld frames and %.1f ms after its first (clock %.4f s)",
                      active->name().c_str(), frames - 1, frames - 1 - sceneFirstFrame, (now - sceneFirstAt) * 1000,
                      now);
        runtime.log().write(line);
    }

    // Draws through the cheapest renderer that does the job; see renderer_choice.h.
    bool createRenderer(RendererMode mode, std::string& error) {
        if (mode == RendererMode::Auto && noGpuDevice()) {
            runtime.log().write("window: no GPU device, drawing with the software renderer");
            mode = RendererMode::Software;
        }
        if (mode != RendererMode::Software) {
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (renderer && mode == RendererMode::Auto) {
                const std::string gl = glRendererName(renderer);
                if (isSoftwareRasteriser(gl)) {
                    runtime.log().write("window: OpenGL runs on " + gl + ", drawing with the software renderer");
                    // A fresh window without OpenGL lets SDL unload the GL library and its threads.
                    SDL_DestroyRenderer(renderer);
                    renderer = nullptr;
                    SDL_DestroyWindow(window);
                    window = makeWindow();
                    if (!window) {
                        error = SDL_GetError();
                        return false;
                    }
                }
            }
        }
        if (!renderer) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer) {
            error = SDL_GetError();
            return false;
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name)
            runtime.log().write(std::string("window: renderer ") + info.name +
                                ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : ""));
        return true;
    }

    // Window points (mouse) → output pixels → canvas units.
    Vec2 canvasFromWindow(float x, float y) {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
        const float sx = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1;
        const float sy = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1;
        return pixelsToCanvas({x * sx, y * sy}, letterbox(static_cast<float>(pw), static_cast<float>(ph)));
    }
    // Finger positions come as 0..1 of the window.
    Vec2 canvasFromTouch(float x, float y) {
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
        return pixelsToCanvas({x * static_cast<float>(pw), y * static_cast<float>(ph)},
                              letterbox(static_cast<float>(pw), static_cast<float>(ph)));
    }

    void pointer(int id, PointerPhase phase, Vec2 at) {
        if (UiInput* u = ui()) u->pointer(id, phase, at);
    }
    void key(const std::string& name, const std::string& holder, bool down) {
        if (auto change = holds.set(name, holder, down))
            if (UiInput* u = ui()) u->key(name, *change);
    }
    // Keys a gamepad sent: the UI takes them for the keyboard's, so the device is put right after them.
    void keys(const std::vector<KeyChange>& changes) {
        if (UiInput* u = ui())
            for (const KeyChange& c : changes) u->key(c.key, c.down);
        for (const KeyChange& c : changes)
            if (c.down) inputDevice(runtime).use(InputDevice::Gamepad);
    }

    void setPause(PauseState::Reason reason, bool on) {
        const auto change = pause.set(reason, on);
        if (!change) return;
        if (*change) {
            // Whatever was held when the player looked away is let go, not stuck down on return.
            if (UiInput* u = ui()) u->releaseAll();
            holds.clear();
            fingers.clear();
        }
        runtime.notifyPause(*change);
    }

    void toggleFullScreen() {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            runtime.log().write(std::string("warning: full screen cannot be switched: ") + SDL_GetError());
    }

    void openPad(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
        if (!c) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (pads.contains(id)) {
            SDL_GameControllerClose(c);
            return;
        }
        pads[id] = {c, std::make_unique<GamepadKeys>(holds, "pad" + std::to_string(id))};
    }
    void closePad(SDL_JoystickID id) {
        auto it = pads.find(id);
        if (it == pads.end()) return;
        keys(it->second.keys->releaseAll());
        SDL_GameControllerClose(it->second.controller);
        pads.erase(it);
    }

    // False when the run must end.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: return false;
            case SDL_APP_WILLENTERBACKGROUND: setPause(PauseState::Reason::Background, true); break;
            case SDL_APP_DIDENTERFOREGROUND: setPause(PauseState::Reason::Background, false); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED: setPause(PauseState::Reason::Minimised, true); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED: setPause(PauseState::Reason::Minimised, false); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: setPause(PauseState::Reason::Unfocused, true); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: setPause(PauseState::Reason::Unfocused, false); break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_SHOWN: exposed = true; break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F11) {
                    if (e.type == SDL_KEYDOWN) toggleFullScreen();
                    break;
                }
                const char* name = SDL_GetKeyName(e.key.keysym.sym);
                if (name && *name) key(name, "keyboard", e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                pointer(0, e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                        canvasFromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer(0, PointerPhase::Move,
                        canvasFromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
                pointer(fingers.down(e.tfinger.fingerId), PointerPhase::Down, canvasFromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (auto id = fingers.find(e.tfinger.fingerId))
                    pointer(*id, PointerPhase::Move, canvasFromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (auto id = fingers.up(e.tfinger.fingerId))
                    pointer(*id, PointerPhase::Up, canvasFromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: closePad(e.cdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (auto it = pads.find(e.cbutton.which); it != pads.end())
                    keys(it->second.keys->button(padButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN));
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (auto it = pads.find(e.caxis.which); it != pads.end())
                    keys(it->second.keys->axis(padAxis(e.caxis.axis), static_cast<float>(e.caxis.value) / 32767.0f));
                break;
            default: break;
        }
        return true;
    }
};

std::unique_ptr<WindowDriver> WindowDriver::open(Runtime& runtime, const std::string& rendererFlag,
                                                 std::string& error) {
    auto impl = std::make_shared<Impl>(runtime);
    const double openStart = monotonicSeconds();
    // The game reads keys, never typed text, so the X input method's composition table (a file of
    // thousands of lines, a third of the display's start) is left empty; a table the player chose stays.
    // Set before the font look-up starts: it reads the environment, which is not safe to change meanwhile.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // The font look-up runs while the display opens, so the first line of text does not wait for it.
    auto systemFonts = lookUpSystemFonts();
    // Touch and mouse stay apart: a finger is not also the mouse, the mouse is not also a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    impl->subsystems = true;
    // Sprite rasters are megabytes each: with a fixed threshold glibc maps each one apart and hands it
    // back to the system when the texture goes, instead of raising the threshold after the first free and
    // keeping every scene's rasters in a heap that never shrinks.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    impl->window = makeWindow();
    if (!impl->window) {
        error = SDL_GetError();
        return nullptr;
    }
    // Frames are paced by sleeping; vsync, where the renderer has it, keeps presents in step with the screen.
    if (!impl->createRenderer(pickRendererMode(rendererFlag, runtime.prefs().get("renderer")), error))
        return nullptr;
    impl->scene =
        std::make_unique<SceneRenderer>(impl->renderer, runtime, kSpriteBudget, kTextBudget, std::move(systemFonts));
    impl->scene->setRasterBudget(kRasterSecondsPerFrame);
    // Rasters are kept for the next start: the first screen then comes without rasterising it again.
    const std::filesystem::path& cache = runtime.config().cacheDir;
    impl->scene->setRasterWorkers(rasterWorkers(), cache.empty() ? cache : cache / "rasters");
    impl->scene->setTextBudget(kTextSecondsPerFrame);
    if (impl->frameLog) {
        char line[120];
        std::snprintf(line, sizeof line, "window: open in %.1f ms (clock %.4f s)", (monotonicSeconds() - openStart) * 1000,
                      monotonicSeconds());
        runtime.log().write(line);
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) impl->openPad(i);
    std::weak_ptr<Impl> weak = impl;
    runtime.addFrameListener([weak] {
        if (auto self = weak.lock()) self->draw();
    });
    return std::unique_ptr<WindowDriver>(new WindowDriver(std::move(impl)));
}

WindowDriver::~WindowDriver() = default;

bool WindowDriver::beginFrame(Runtime& runtime, double& unscaledDt) {
    const auto now = std::chrono::steady_clock::now();
    if (impl_->frames > 0) {  // the work of the last frame: its logic, its drawing and its present
        const double work = std::chrono::duration<double>(now - impl_->workStart).count();
        const double cpu = threadCpuSeconds() - impl_->workCpuStart;
        impl_->longestWork = std::max(impl_->longestWork, work);
        impl_->longestCpuWork = std::max(impl_->longestCpuWork, cpu);
        impl_->slowFrames += work > 1.0 / 60;
        impl_->slowCpuFrames += cpu > 1.0 / 60;
        if (impl_->frameLog && work > 1.0 / 60) impl_->logSlowFrame(work, cpu);
    }
    impl_->timingsBefore = runtime.timings();
    // While the first scene comes in unseen, frames come faster, so each raster is copied soon after it is
    // ready rather than at the next 60 Hz tick (they draw nothing, and the game goes by their real time).
    unscaledDt = impl_->pacer.next(impl_->hold.frameRate(runtime.time().targetFrameRate));
    impl_->workStart = std::chrono::steady_clock::now();
    impl_->workCpuStart = threadCpuSeconds();
    if (impl_->frameLog) impl_->kernelStart = threadKernelShare();
    if (impl_->frames++ > 0) {  // the first frame has no measured length
        impl_->seconds += unscaledDt;
        impl_->longestFrame = std::max(impl_->longestFrame, unscaledDt);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!impl_->handle(e)) return false;
    return true;
}

}  // namespace cr
