/*
 * Holds the chosen index within the options, and lays out, hit-tests and paints the open list.
 * Painting and hit-testing both take their rows from optionRect, so a click lands on the row drawn
 * there.
 */
#include "platform/ui/dropdown.h"
#include "platform/field_codec.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"

namespace cr {

namespace {
constexpr float kTextInset = 16;        // canvas units between a row's edge and its text
constexpr const char* kArrow = "\u25BC";  // drawn at the caption's right end
}  // namespace

int Dropdown::clampedIndex(int index) const {
    // With no options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow. The 0 returned is then no valid index, so paintCaption tests for empty first.
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

// Clamped on reading too, since value and options are public and can change separately.
int Dropdown::getValue() const { return clampedIndex(value); }

void Dropdown::setValueWithoutNotify(int index) { value = clampedIndex(index); }

bool Dropdown::choose(int index) {
    // Compares clamped indices: a stored 7 with three options reads as 2, so choosing 2 stores it
    // without a call.
    const int before = getValue();
    value = clampedIndex(index);
    if (value == before) return true;
    return calls_.run(*this, "onValueChanged", onValueChanged, value);
}

UiRect Dropdown::optionRect(int index, const UiRect& d) const {
    const float listHeight = d.h * static_cast<float>(options.size());
    // The list goes above only if it overflows below and fits above. With y 900, height 60 and
    // four options, 1200 passes 1080, so rows start at 660.
    const bool below = d.y + d.h + listHeight <= kCanvasHeight || d.y - listHeight < 0;
    const float top = below ? d.y + d.h : d.y - listHeight;
    return {d.x, top + d.h * static_cast<float>(index), d.w, d.h};
}

int Dropdown::optionAt(Vec2 p, const UiRect& d) const {
    for (int i = 0; i < static_cast<int>(options.size()); ++i)
        if (optionRect(i, d).contains(p)) return i;
    return -1;
}

static UiRect inset(const UiRect& r, float dx) { return {r.x + dx, r.y, std::max(0.0f, r.w - 2 * dx), r.h}; }

void Dropdown::paintCaption(UiPainter& painter, const UiFrame& frame) const {
    const UiRect r = frame.canvasRect();
    const float size = fontSize * std::fabs(frame.scale.y);
    if (!options.empty()) painter.drawText(options[getValue()], inset(r, kTextInset), size, textColor, TextAlign::Left, false);
    painter.drawText(kArrow, inset(r, kTextInset), size * 0.6f, textColor, TextAlign::Right, false);
}

void Dropdown::paintList(UiPainter& painter, const UiFrame& frame) const {
    const UiRect d = frame.canvasRect();
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        const UiRect row = optionRect(i, d);
        painter.fillRect(row, i == getValue() ? highlightColor : listColor);
        painter.drawText(options[i], inset(row, kTextInset), fontSize * std::fabs(frame.scale.y), textColor, TextAlign::Left,
                         false);
    }
}

}  // namespace cr
