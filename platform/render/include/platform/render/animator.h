#pragma once
// Animator: plays an animation controller (assets/animations/NAME.json, format in animation_data.h) on its
// object and the objects below it: sprite frame sequences, property tweens, and transitions on triggers,
// bool parameters and the end of a state. Time is scaled game time (it stands still while the game is
// paused at time scale 0) times `speed`; a switched-off animator does not advance.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/render/animation_data.h"
#include "platform/same_text.h"

namespace cr {

class Animator : public Component {
public:
    AnimationName controller;
    float speed = 1;
    bool unscaledTime = false;  // menus that must move while the game is paused

    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    void setSpeed(float s) { speed = s; }
    float getSpeed() const { return speed; }
    // The playing state's name ("" before the controller is loaded or when it failed).
    std::string currentState() const;
    float stateTime() const { return time_; }

    // One frame of dt seconds (the scene's animation system calls this for live animators). A state that
    // only waits for a trigger, none being set, moves its clock and nothing else: inline, as most frames of
    // an idle animator are that.
    void advance(float dt) {
        if (waitsForTrigger_ && triggers_.empty() && sameText(loadedName_, controller.name))
            moveClock(dt);
        else
            advanceState(dt);
    }

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    void advanceState(float dt);
    void moveClock(float dt) {
        if (std::isfinite(dt) && std::isfinite(speed)) time_ += std::max(0.0f, dt * speed);
    }
    void load();
    void enter(int state);
    bool takeTransition();
    bool leaves(const AnimTransition& tr) const;  // whether the transition can be taken from the playing state
    void apply();
    GameObject* target(const std::string& path);
    // The target of the playing state's track number `track`, kept for the state (tracks run every frame).
    GameObject* trackTarget(std::vector<ObjectRef>& cache, size_t track, const std::string& path);
    void warnOnce(const std::string& key, const std::string& line);
    std::vector<float> readProperty(const TweenTrack& track, GameObject& target);
    void writeProperty(const TweenTrack& track, GameObject& target, const std::vector<float>& value);
    void showFrame(const FrameTrack& track, GameObject& target, const SpriteName& sprite);

    std::shared_ptr<const AnimationController> controller_;
    std::string loadedName_;
    bool loadTried_ = false;
    bool started_ = false;
    int state_ = -1;
    float time_ = 0;  // seconds since the state was entered
    bool waitsForTrigger_ = false;  // the playing state shows nothing and is left only on a trigger (loaded
                                    // and started: only enter() sets it)
    std::unordered_map<std::string, bool> bools_;
    std::unordered_set<std::string> triggers_;
    std::vector<std::vector<float>> entryValues_;  // each tween's value when the state was entered
    std::vector<float> sampled_;                   // a tween's value this frame, its storage kept
    std::unordered_map<std::string, ObjectRef> targets_;
    std::vector<ObjectRef> frameTargets_, tweenTargets_;  // by track of the playing state
    std::unordered_set<std::string> warned_;
};

}  // namespace cr
