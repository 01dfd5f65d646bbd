/*
 * Keeps a set of holders for a button and turns changes in it into calls: the first holder in runs
 * onPress, the last one out runs onRelease and then, for a click, onClick. pressBy and releaseBy
 * tell the shared listener before running those calls. A false result from a call is passed
 * straight up.
 */
#include "platform/ui/button.h"

#include <algorithm>
#include <cctype>

#include "platform/runtime.h"

namespace cr {

static bool sameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool Button::boundTo(const std::string& keyName) const {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return sameKey(k, keyName); });
}

bool Button::pressBy(const std::string& holder) {
    if (!interactable || !isLive()) return true;
    auto& events = runtime().shared<ButtonEvents>();
    const bool player = holder != kCodeHolder;
    if (player && events.playerLocked && !duringReplay) return true;
    // Read before the insert: with "key:D" already holding, "pointer:1" joins the set but runs
    // nothing.
    const bool wasPressed = isPressed();
    holders_.insert(holder);
    if (wasPressed) return true;
    if (events.listener) events.listener(*this, ButtonEvents::Kind::Press);
    return calls_.run(*this, "onPress", onPress);
}

bool Button::releaseBy(const std::string& holder, bool click) {
    // erase gives 0 for a holder whose press was refused or already dropped by hiding, so its late
    // release does nothing.
    if (holders_.erase(holder) == 0 || !holders_.empty()) return true;  // still held by another
    if (auto& events = runtime().shared<ButtonEvents>(); events.listener)
        events.listener(*this, click ? ButtonEvents::Kind::ReleaseWithClick : ButtonEvents::Kind::Release);
    if (!calls_.run(*this, "onRelease", onRelease)) return false;
    // Checked again because the onRelease calls may have hidden or disabled the button.
    if (click && isLive() && interactable) {
        if (!onClick.empty()) ++runtime().shared<UiClicks>().count;
        return calls_.run(*this, "onClick", onClick);
    }
    return true;
}

// A hidden button lets go, so whatever it drives stops (a pedal under a panel that just opened).
void Button::onLiveChanged(bool live) {
    if (live || holders_.empty()) return;
    // Emptied first, so isPressed() is already false while onRelease runs.
    holders_.clear();
    calls_.run(*this, "onRelease", onRelease);
}

}  // namespace cr
