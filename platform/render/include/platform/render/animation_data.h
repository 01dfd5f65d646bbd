#pragma once
// Animation controllers as data (assets/animations/NAME.json), checked when read:
//
// { "parameters": [ { "name": "Turbo", "type": "trigger" },
//                   { "name": "Settings_open", "type": "bool", "default": true } ],
//   "initial": "Idle",                                   (optional; the first state otherwise)
//   "states": [
//     { "name": "Idle", "loop": true,                    (loop: start over at the end; else hold the last pose)
//       "length": 1.0,                                   (optional; else the longest track)
//       "frames": [ { "target": "Flame", "fps": 12,      (target: object path from the animator's object,
//                     "sprites": ["car/flame_0.svg", "car/flame_1.svg"] } ],   "" or "." for itself)
//       "tweens": [ { "target": "", "property": "position", "ease": "smooth",
//                     "keys": [ { "t": 0, "value": "current" }, { "t": 0.4, "value": [0, 2] } ] } ] } ],
//   "transitions": [ { "from": "Idle", "to": "Zoom", "trigger": "Turbo" },
//                    { "from": "any", "to": "Open", "bool": "Settings_open", "value": true },
//                    { "from": "Zoom", "to": "Idle", "atEnd": true } ] }
//
// Frame tracks set the sprite of the target's SpriteRenderer (or of a UI image: a component with a
// "sprite" field). Tween properties: "position" [x, y] (local; depth kept), "rotation" degrees (local),
// "scale" [x, y] (local), "orthographicSize" (the target's OrthoCamera), "anchoredPosition" [x, y] (the
// target's RectTransform), or "TYPE.FIELD" for any number or [x, y] field. A key's value "current" is the
// value the property had when the state was entered. Eases: "linear" (default), "smooth".
// A transition fires when all of its conditions hold (at least one: trigger, bool/value, atEnd); "from":
// "any" leaves any other state. A fired trigger is used up; triggers wait until a transition uses them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/assets.h"
#include "platform/json_fwd.h"

namespace cr {

class GameContext;
class Runtime;

enum class TweenProperty { Position, Rotation, Scale, OrthographicSize, Field };
enum class Ease { Linear, Smooth };

struct TweenKey {
    float t = 0;
    std::vector<float> value;  // 1 or 2 numbers; empty = "current"
};

struct TweenTrack {
    std::string target;
    TweenProperty property = TweenProperty::Position;
    std::string type, field;  // for Field (and anchoredPosition: RectTransform.anchoredPosition)
    int arity = 2;            // numbers in a value
    Ease ease = Ease::Linear;
    std::vector<TweenKey> keys;  // ascending t
    // The value at time t; `current` stands for the keys marked "current".
    std::vector<float> sample(float t, const std::vector<float>& current) const;
    // The same into `out`, which keeps its storage: an animator samples every frame.
    void sample(float t, const std::vector<float>& current, std::vector<float>& out) const;
};

struct FrameTrack {
    std::string target;
    float fps = 10;
    std::vector<SpriteName> sprites;
    size_t frameAt(float t, bool loop) const;
};

struct AnimState {
    std::string name;
    bool loop = false;
    float length = 0;
    std::vector<FrameTrack> frames;
    std::vector<TweenTrack> tweens;
};

enum class ParamType { Trigger, Bool };

struct AnimParam {
    std::string name;
    ParamType type = ParamType::Bool;
    bool defaultValue = false;
};

struct AnimTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::string trigger;
    std::string boolName;
    bool boolValue = true;
    bool atEnd = false;
};

struct AnimationController {
    std::string name;
    std::vector<AnimParam> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int initial = 0;
    const AnimParam* parameter(const std::string& n) const;
};

struct AnimationParse {
    std::shared_ptr<const AnimationController> controller;
    std::string error;  // "assets/animations/NAME.json: states[1] \"Open\": frames[0].fps: ..."
};

// Checks and reads a controller; `assetExists` says whether a sprite file exists (relative to assets/).
AnimationParse parseAnimation(const nlohmann::json& data, const std::string& name,
                              const std::function<bool(const std::string&)>& assetExists);

// Controllers read once per run and shared by every animator that plays them.
class AnimationLibrary {
public:
    explicit AnimationLibrary(Runtime& runtime) : runtime_(runtime) {}
    const AnimationParse& get(const AnimationName& name);

private:
    Runtime& runtime_;
    std::unordered_map<std::string, AnimationParse> loaded_;  // node-based: references stay valid
};

AnimationLibrary& animationLibrary(GameContext& runtime);

}  // namespace cr
