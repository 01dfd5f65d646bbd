/*
 * Decides frame by frame whether a scene is only prepared or also drawn, with a timed hold that
 * starts whenever the scene pointer changes.
 */
#include "platform/window/scene_hold.h"

namespace cr {

bool SceneHold::asksOnly(const void* scene, bool exposed, Clock::time_point now) {
    if (scene != scene_) {
        holding_ = scene != nullptr;
        first_ = scene_ == nullptr;
        until_ = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kHoldSeconds));
        scene_ = scene;
    }
    const bool firstPicture = first_ && !presented_;
    if (holding_ && !firstPicture && (!exposed || first_) && now < until_) return true;
    // The very first picture leaves holding_ set, so the frames after it go back to asking.
    if (!firstPicture) {
        if (holding_) due_ = true;  // the time is up, or the window must be drawn now
        holding_ = false;
    }
    return false;
}

bool SceneHold::askedOnly(bool complete, double frameSeconds) {
    if (complete) holding_ = false, due_ = true;
    // A first scene whole after 3 ms is drawn now; after 5 ms, the next frame draws it.
    return first_ && !holding_ && frameSeconds < kDrawAfterCopiesSeconds;
}

void SceneHold::drawn() {
    presented_ = true;
    due_ = false;
}

}  // namespace cr
