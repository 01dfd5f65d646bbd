#pragma once
// ScrollCar: the garage's car carousel. It sits on the scroll view's content (the row of panels), lays
// the panels out left to right, starts on the panel of the player's level group and, whenever the row is
// at rest, eases it so that the nearest panel sits centred. It only displays: nothing reads its choice.
#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/sequence.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace cr {
class Registry;
}

namespace game {

class ScrollCar : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    int32_t HistoryCount = 0;            // panels in use
    int32_t panOffset = 0;               // gap between neighbouring panels, layout units
    float snapSpeed = 0;                 // × the fixed step: the easing fraction of one snap step
    std::vector<cr::ObjectRef> panPrefab;  // the scene's panels, in display order
    cr::Ref<cr::ScrollRect> scrollRect;  // the scroll view this row is the content of
    cr::ObjectRef Cam;                   // carries the scene's SaveLoad

    void Scrolling(bool scroll);
    cr::Sequence StartScroll(float seconds);

    void onStart() override;
    void onFixedStep() override;

private:
    // The row snaps only while it is at rest or slower than this (layout units per second).
    static constexpr float kSnapBelowSpeed = 400;

    void Step();
    void SnapStep();
    bool panelsReady() const;
    cr::RectTransform* panelRect(int32_t i) const;

    // state the code fills itself (reported, not set from data)
    std::vector<cr::ObjectRef> instPan;
    cr::Ref<cr::RectTransform> contentRect;
    cr::Vec2 contentVector{0, 0};
    int32_t selectedPanID = 0;
    bool isScrolling = false;
    bool StartId = false;  // nearest-panel selection on (after the first two seconds)

    bool ready = false;  // the scene gave what the carousel needs
};

// The smooth-step ease: t clamped into [0, 1], s = 3t² − 2t³, to × s + from × (1 − s).
float smoothStepEase(float from, float to, float t);

}  // namespace game
