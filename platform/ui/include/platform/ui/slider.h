#pragma once
// Slider: a value between minValue and maxValue shown by a fill and a handle. Used as a progress bar
// (interactable false: the pointer passes it by) and as a draggable slider (interactable true).
// The fill and the handle are children of the slider (or of an area as large as it): the slider anchors
// the fill from its left edge to the value's fraction of its width, and the handle at that fraction.
#include <vector>

#include "platform/component.h"
#include "platform/component_cache.h"
#include "platform/ui/ui_call.h"

namespace cr {

class RectTransform;

class Slider : public Component {
public:
    float minValue = 0, maxValue = 1, value = 0;
    bool interactable = false;
    ObjectRef fill;
    ObjectRef handle;
    std::vector<UiCall> onValueChanged;  // called with the new value when the player drags it

    float getValue() const;
    void setValue(float v);  // clamped to [min, max]; not a number is ignored
    // 0 at minValue, 1 at maxValue.
    float fraction() const;
    // Places the fill and the handle for the current value.
    void layoutParts() const;
    // The player dragged to `fraction` of the width; returns false when a call replaced the scene.
    bool dragTo(float fraction);

    void onStart() override { layoutParts(); }
    void onFrame() override;

private:
    float clamped(float v) const;
    float fractionOf(float shown) const;  // fraction() of a value already clamped, as getValue() returns it
    void placeParts(GameObject* fill, GameObject* handle, float fraction) const;  // for the parts followed
    UiCallRunner calls_;
    // Laid out every frame: the parts' rect transforms are found once, not searched each time.
    mutable ComponentCache<RectTransform> fillRect_, handleRect_;
    // What setValue last laid out, and in which frame: the frame's own layout is then already done (a
    // progress bar is set every frame, before or after its per-frame step).
    struct Laid {
        long frame = -1;
        float value = 0, minValue = 0, maxValue = 0;
        const GameObject *fill = nullptr, *handle = nullptr;
    } laid_;
};

}  // namespace cr
