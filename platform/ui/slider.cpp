/*
 * Keeps a slider's value inside its range and moves its fill and handle to match. setValue stores
 * a value and lays the parts out at once, and onFrame repeats the layout unless that already
 * happened this frame. dragTo turns a pointer's fraction into a value and runs the onValueChanged
 * calls, which setValue alone does not.
 */
#include "platform/ui/slider.h"
#include "platform/field_codec.h"

#include <algorithm>
#include <cmath>

#include "platform/game_context.h"
#include "platform/object.h"
#include "platform/ui/rect_transform.h"

namespace cr {

float Slider::clamped(float v) const {
    if (!(maxValue > minValue)) return minValue;  // an empty or upside-down range (bad data) holds its minimum
    return std::clamp(v, minValue, maxValue);
}

// Data can fill the value field without going through setValue, so each read clamps: 150 in a
// range of 0 to 100 reads as 100.
float Slider::getValue() const { return std::isnan(value) ? minValue : clamped(value); }

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    value = clamped(v);
    GameObject* f = fill.get();
    GameObject* h = handle.get();
    placeParts(f, h, fractionOf(value));
    laid_ = {runtime().time().frameCount, value, minValue, maxValue, f, h};
}

void Slider::onFrame() {
    // Laid out by setValue earlier in this frame, and nothing it reads has changed since: the same layout.
    GameObject* f = fill.get();
    GameObject* h = handle.get();
    const bool same = laid_.frame == runtime().time().frameCount && laid_.value == value &&
                      laid_.minValue == minValue && laid_.maxValue == maxValue && laid_.fill == f && laid_.handle == h;
    if (!same) placeParts(f, h, fraction());
}

float Slider::fraction() const { return fractionOf(getValue()); }

float Slider::fractionOf(float shown) const {
    if (!(maxValue > minValue)) return 0;
    return (shown - minValue) / (maxValue - minValue);
}

void Slider::layoutParts() const { placeParts(fill.get(), handle.get(), fraction()); }

void Slider::placeParts(GameObject* f, GameObject* h, float fr) const {
    if (auto* rt = f ? fillRect_.on(*f) : nullptr) {
        rt->anchorMin = {0, 0};
        rt->anchorMax = {fr, 1};
        rt->sizeDelta = {0, 0};
        rt->anchoredPosition = {0, 0};
    }
    // The handle keeps its own sizeDelta. For a range of 10 to 30 and a value of 15, fr is 0.25:
    // the fill's anchors span 0 to 0.25 and both handle anchors sit at 0.25.
    if (auto* rt = h ? handleRect_.on(*h) : nullptr) {
        rt->anchorMin = {fr, 0};
        rt->anchorMax = {fr, 1};
        rt->anchoredPosition = {0, 0};
    }
}

bool Slider::dragTo(float f) {
    const float before = getValue();
    setValue(minValue + std::clamp(f, 0.0f, 1.0f) * (maxValue - minValue));
    // Both readings are clamped, so dragging on past an end runs no calls.
    if (getValue() == before) return true;
    return calls_.run(*this, "onValueChanged", onValueChanged, getValue());
}

}  // namespace cr
