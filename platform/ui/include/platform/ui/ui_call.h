#pragma once
// UiCall: an event of a UI control wired in scene data to a public operation of a component,
//   { "target": "/Main Camera", "call": "GarageUI.Motor" }            (an operation with no argument)
//   { "target": "/Main Camera", "call": "LangSystem.switchButton" }   (gets the event's value: an index)
//   { "target": "/Canvas/Bar", "call": "Slider.setValue", "arg": 0.5 } (a fixed argument)
// The operation runs on the first component of that type on the target, through the registry. The pseudo
// call "GameObject.SetActive" (with a bool) shows or hides the target itself, for panels.
// A call that cannot be made (target gone, no such component or operation, an argument that does not fit)
// is logged once per control and event, and the other calls still run.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/json_fwd.h"
#include "platform/ref.h"

namespace cr {

class Component;

struct UiCall {
    ObjectRef target;
    std::string call;  // "Type.Op"
    std::shared_ptr<const Json> arg;  // the fixed argument; null: none given
};

// Runs the calls of one control's events and remembers which failures it has already logged.
class UiCallRunner {
public:
    // `eventArg` is the event's own value (a chosen index, a drag flag), used for operations that take an
    // argument when the call gives none. Returns false when a call replaced the scene: the caller must then
    // stop at once, touching nothing of the old scene.
    bool run(Component& owner, const char* event, const std::vector<UiCall>& calls, const Json& eventArg);
    bool run(Component& owner, const char* event, const std::vector<UiCall>& calls);  // an event with no value

private:
    std::set<std::string> reported_;
};

}  // namespace cr
