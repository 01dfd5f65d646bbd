#pragma once
// When the window draws a new scene. A new scene is not drawn until it can be drawn whole (its new
// sprites rasterised and copied), at most kHoldSeconds: its frames only ask for its sprites and text
// (SceneRenderer::prepare), which costs next to nothing, while drawing it from scaled stand-ins would cost
// the software renderer tens of milliseconds a frame. The old picture stays up meanwhile.
//
// The first scene has no old picture: its first frame is drawn at once with what there is (something shows
// at once, and the window's first present, its slowest, overlaps the rasterising); then it is held like any
// new scene, except that a window exposed meanwhile does not end the wait, its frames have more time for
// copies and come faster (they draw nothing), and it is drawn in the frame it comes in whole when that frame
// has time left for the drawing. A scene that replaces another is drawn the frame after it comes in whole,
// so the copies and the drawing do not add up in one frame.
#include <chrono>

namespace cr {

class SceneHold {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kHoldSeconds = 0.4;
    static constexpr double kUploadSeconds = 0.006;            // a held frame's copies (it draws nothing)
    static constexpr double kFirstSceneUploadSeconds = 0.008;  // the first scene's
    static constexpr double kDrawAfterCopiesSeconds = 0.004;   // a frame that took less may still draw
    static constexpr int kFirstSceneFrameRate = 250;

    // A frame that shows `scene` (null: none) begins at `now`: true when it only asks for the scene's
    // sprites and text (then askedOnly follows), false when it draws (then drawn follows, if it does).
    bool asksOnly(const void* scene, bool exposed, Clock::time_point now);
    // How long the asking frame may copy finished rasters.
    double uploadSeconds() const { return first_ ? kFirstSceneUploadSeconds : kUploadSeconds; }
    // After asking: whether the scene can now be drawn whole, and the seconds this frame has taken so far.
    // True when the scene is drawn in this same frame.
    bool askedOnly(bool complete, double frameSeconds);
    // The frame was drawn and presented.
    void drawn();
    // The held scene came in whole (or its time ran out): the next drawn frame shows it whatever else says
    // the screen has not changed.
    bool due() const { return due_; }
    // The frame rate to pace at while `target` is the game's.
    int frameRate(int target) const { return holding_ && first_ && presented_ ? kFirstSceneFrameRate : target; }
    bool holding() const { return holding_; }

private:
    const void* scene_ = nullptr;
    bool holding_ = false;
    bool first_ = false;      // the scene held is the first: nothing of another is on screen
    bool presented_ = false;  // a frame has been presented
    bool due_ = false;
    Clock::time_point until_{};
};

}  // namespace cr
