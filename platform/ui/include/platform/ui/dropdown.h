#pragma once
// Dropdown: shows the chosen option as its caption; a click opens the list of options, painted over
// everything else, and a click on an option chooses it (and closes the list). Choosing a different
// option calls onValueChanged with its index (for an operation taking an int, the language list's
// `switchButton`). setValueWithoutNotify is for code that only shows the current choice.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ui/ui_bridge.h"
#include "platform/ui/ui_call.h"

namespace cr {

struct UiFrame;

class Dropdown : public Component {
public:
    std::vector<std::string> options;
    int value = 0;
    std::vector<UiCall> onValueChanged;
    float fontSize = 36;
    Color textColor{30, 30, 30, 255};
    Color listColor{245, 245, 245, 255};
    Color highlightColor{200, 220, 255, 255};  // the current option in the open list

    // Both clamp to the options; only setValue notifies, and only when the choice changes.
    void setValue(int index) { choose(index); }
    void setValueWithoutNotify(int index);
    int getValue() const;
    // setValue that tells whether the scene survived the calls (false: it was replaced, stop at once).
    bool choose(int index);

    bool isOpen() const { return open_ && isLive(); }
    void setOpen(bool open) { open_ = open && !options.empty(); }

    // Rows of the open list below the dropdown (above it when they would leave the canvas).
    UiRect optionRect(int index, const UiRect& dropdownRect) const;
    int optionAt(Vec2 canvasPoint, const UiRect& dropdownRect) const;  // -1 outside the list

    void paintCaption(UiPainter& painter, const UiFrame& frame) const;
    void paintList(UiPainter& painter, const UiFrame& frame) const;

    void onLiveChanged(bool live) override {
        if (!live) open_ = false;
    }

private:
    int clampedIndex(int index) const;
    bool open_ = false;
    UiCallRunner calls_;
};

}  // namespace cr
