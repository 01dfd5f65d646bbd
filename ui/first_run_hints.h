#pragma once
// FirstRunHints: the first time the first level is played, three short lines teach the controls for the
// device in use (pedals, tilt, turbo; keyboard, gamepad or on-screen buttons). Each line fades once the
// player has used what it names. When all three are used, or the attempt ends, the preferences remember
// it under `prefsKey`, and the hints never show again.
#include <array>
#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui/graphics.h"
#include "platform/ui/ui_bridge.h"

namespace cr {
class Registry;
class TextTable;
struct InputDeviceState;
}

namespace game {

class PlayerMove;
class LevelUI;

class FirstRunHints : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    std::string onlyIn = "level_1_1";
    std::string prefsKey = "Hints.level_1_1";
    cr::ObjectRef Pedals, Tilt, Turbo;  // a Text each
    float fadeSeconds = 1;

    void onStart() override;
    void onFrame() override;

    // The device whose hints are shown: "keyboard", "gamepad" or "touch" (also for the mouse and before
    // any input, which both use the on-screen buttons).
    std::string hintDevice() const;

private:
    struct Line {
        const char* what;
        cr::ObjectRef label;
        cr::Color color;
        bool used = false;
        float fade = 1;  // 1 fully shown, 0 gone
        cr::Ref<cr::Text> text;  // found once at start
        float shownFade = -1;  // the fade its text's colour was last written with
    };
    void finish();

    std::array<Line, 3> lines_{};
    cr::Ref<PlayerMove> car_;
    cr::Ref<LevelUI> level_;
    // The texts go in again only when the device or the language changes, not every frame.
    const cr::InputDeviceState* input_ = nullptr;  // the run's, found once
    const cr::TextTable* texts_ = nullptr;
    uint64_t shownInput_ = 0, shownTexts_ = 0;
    bool written_ = false;
    bool still_ = false;  // after the last pass every hint is unused or faded out: none fades until one is used
    bool done_ = false;
};

}  // namespace game
