#pragma once
// Button: held by pointers, keys and code at once; pressed while anything holds it.
//   onPress   when it goes from free to held;
//   onRelease when the last holder lets go (also when a finger slid off first, or the button is hidden);
//   onClick   after that release, when the last holder was a pointer lifted over this button, a key or
//             code (a tap); a finger that slid off and was lifted elsewhere gives no click.
// Each pointer id, each key and code are separate holders: two fingers hold two buttons, and a button bound
// to two keys stays pressed until both are up.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ui/ui_call.h"

namespace cr {

class Button;

// Presses and releases of buttons (by pointers, keys and scripts), for the run recorder; and a lock that
// keeps the player's hands off the buttons while a recorded run drives them by code.
struct ButtonEvents {
    enum class Kind { Press, ReleaseWithClick, Release };
    std::function<void(const Button&, Kind)> listener;
    bool playerLocked = false;  // pointers and keys reach only buttons marked `duringReplay`
};

// Clicks of buttons that call something, counted for the whole run: screens play their click sound
// when the count grows.
struct UiClicks {
    uint64_t count = 0;
};

class Button : public Component {
public:
    std::vector<UiCall> onPress, onRelease, onClick;
    std::vector<std::string> keys;  // key names as the window spells them ("Right", "D", "Space"), any case
    bool interactable = true;
    bool duringReplay = false;  // still answers the player while a replay drives the controls (its way out)

    bool isPressed() const { return !holders_.empty(); }
    // Code and the runner's script: hold the button / let go of it with a click. Ignored while hidden or
    // not interactable.
    void press() { pressBy(kCodeHolder); }
    void release() { releaseBy(kCodeHolder, true); }
    void letGo() { releaseBy(kCodeHolder, false); }  // a release without a click (a finger slid off)

    // Holders are "pointer:N", "key:name" or code. Both return false when a call replaced the scene.
    bool pressBy(const std::string& holder);
    bool releaseBy(const std::string& holder, bool click);
    bool heldBy(const std::string& holder) const { return holders_.count(holder) > 0; }
    // True when one of `keys` is this name, ignoring case.
    bool boundTo(const std::string& keyName) const;

    void onLiveChanged(bool live) override;

private:
    static constexpr const char* kCodeHolder = "code";
    std::set<std::string> holders_;
    UiCallRunner calls_;
};

}  // namespace cr
