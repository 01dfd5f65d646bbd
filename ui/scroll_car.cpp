/*
 * Lays out the row once at start, then moves it on fixed steps. Start-up copies the panels into
 * instPan, checks them, picks the panel for the saved level and starts a timer. Until that timer
 * sets StartId, resting steps pull the row to the level's panel; afterwards each step first picks
 * the nearest one. Scrolling reports whether the row is being dragged, which holds the snapping
 * off. The ready flag guards the stepping, because the code behind it uses the panel pointers
 * unchecked.
 */
#include "ui/scroll_car.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/game_context.h"
#include "state/level_table.h"
#include "state/save_load.h"

namespace game {

namespace {
constexpr float kFirstSeconds = 2;  // the row stays on the level's panel this long after the garage opens
}  // namespace

float smoothStepEase(float from, float to, float t) {
    // Without the clamp the cubic runs away from the target: t = 2 would give s = 12 - 16 = -4.
    t = std::clamp(t, 0.0f, 1.0f);
    const float s = 3 * t * t - 2 * t * t * t;
    return to * s + from * (1 - s);
}

cr::RectTransform* ScrollCar::panelRect(int32_t i) const {
    cr::GameObject* panel = instPan[static_cast<size_t>(i)].get();
    return panel ? panel->getComponent<cr::RectTransform>() : nullptr;
}

bool ScrollCar::panelsReady() const {
    // The size check comes before the loop, so panelRect never indexes past instPan, and at least
    // one panel makes the first and last lookups in Step valid.
    if (!contentRect || HistoryCount < 1 || static_cast<int32_t>(instPan.size()) < HistoryCount) return false;
    for (int32_t i = 0; i < HistoryCount; ++i)
        if (!panelRect(i)) return false;
    return true;
}

void ScrollCar::onStart() {
    contentRect = object().refTo(object().getComponent<cr::RectTransform>());
    const auto count = static_cast<size_t>(std::max<int32_t>(HistoryCount, 0));
    // Copies no more than panPrefab holds; a shorter list is then caught by panelsReady.
    instPan.assign(panPrefab.begin(), panPrefab.begin() + static_cast<std::ptrdiff_t>(std::min(count, panPrefab.size())));
    ready = panelsReady();
    if (!ready) {
        runtime().log().write("error: ScrollCar on '" + object().path() + "' needs a RectTransform and " +
                              std::to_string(HistoryCount) + " panels with one; the row stays as it is");
        return;
    }

    // Left to right: each panel sits its own width plus the gap after the one before it.
    for (int32_t i = 1; i < HistoryCount; ++i) {
        // Must run in ascending order, since each place builds on the neighbour already moved.
        // With widths of 300, a gap of 50 and the first panel at 0, the next ones land at 350 and
        // 700.
        cr::RectTransform& panel = *panelRect(i);
        const float x = panelRect(i - 1)->localPosition().x + panel.size().x + static_cast<float>(panOffset);
        panel.setLocalPosition({x, panel.localPosition().y});
    }

    // The level's panel from the level table; the campaign-complete panel once every level is finished.
    const SaveLoad* store = Cam ? Cam->getComponent<SaveLoad>() : nullptr;
    const int32_t level = store ? store->json.level : 1;
    if (!store) runtime().log().write("error: ScrollCar's Cam has no SaveLoad; the row starts on the first panel");
    selectedPanID = levelTable(runtime()).panelFor(level);
    if (selectedPanID >= HistoryCount) {
        runtime().log().write("error: ScrollCar has no panel " + std::to_string(selectedPanID) +
                              " for level " + std::to_string(level) + "; it starts on the last one");
        selectedPanID = HistoryCount - 1;
    }

    SnapStep();
    startSequence(StartScroll(kFirstSeconds));
}

cr::Sequence ScrollCar::StartScroll(float seconds) {
    // A row dragged and released during this wait still eases back to the level's panel.
    co_await cr::WaitSeconds{seconds};
    StartId = true;
}

void ScrollCar::Scrolling(bool scroll) {
    isScrolling = scroll;
    // Step switches inertia off when the row slows down or reaches an end, so each new drag has to
    // switch it on again.
    if (scroll && scrollRect) scrollRect->setInertia(true);
}

void ScrollCar::onFixedStep() {
    if (ready) Step();
}

void ScrollCar::Step() {
    const float c = contentRect->anchoredPosition.x;
    const float firstX = panelRect(0)->anchoredPosition.x;
    const float lastX = panelRect(HistoryCount - 1)->anchoredPosition.x;
    // At or beyond an end of the row a glide would only carry it further out.
    if ((c >= -firstX || c <= -lastX) && !isScrolling && scrollRect) scrollRect->setInertia(false);

    if (StartId) {
        float minimum = std::numeric_limits<float>::max();
        for (int32_t i = 0; i < HistoryCount; ++i) {
            // A panel is centred when the content sits at minus the panel's x, so the sum is the
            // distance from centre. With panels at 0, 350 and 700 and the content at -300, the
            // distances are 300, 50 and 400, and index 1 wins.
            const float d = std::fabs(c + panelRect(i)->anchoredPosition.x);
            if (d < minimum) {  // strictly: on a tie the lower index stays
                selectedPanID = i;
                minimum = d;
            }
        }
    }

    const float v = scrollRect ? std::fabs(scrollRect->velocity().x) : 0.0f;
    if (v < kSnapBelowSpeed && !isScrolling && scrollRect) scrollRect->setInertia(false);
    // Snapping during a drag or a fast glide would fight the player's movement.
    if (v > kSnapBelowSpeed || isScrolling) return;
    SnapStep();
}

void ScrollCar::SnapStep() {
    const float target = -panelRect(selectedPanID)->anchoredPosition.x;
    // Each step eases from the current position, so the row covers a fixed share of what remains
    // and slows as it nears. With snapSpeed 10 and a step of 0.02, t is 0.2 and s is 0.104: from
    // -300 towards -350 the row moves to -305.2.
    contentVector.x = smoothStepEase(contentRect->anchoredPosition.x, target, snapSpeed * runtime().time().fixedDeltaTime);
    contentRect->setAnchoredPosition(contentVector);
}

void ScrollCar::describe(cr::Registry& registry) {
    registry.add<ScrollCar>("ScrollCar")
        .field("HistoryCount", &ScrollCar::HistoryCount)
        .field("panOffset", &ScrollCar::panOffset)
        .field("snapSpeed", &ScrollCar::snapSpeed)
        .field("panPrefab", &ScrollCar::panPrefab)
        .field("scrollRect", &ScrollCar::scrollRect)
        .readOnly("instPan", &ScrollCar::instPan)
        .readOnly("contentRect", &ScrollCar::contentRect)
        .readOnly("contentVector", &ScrollCar::contentVector)
        .readOnly("selectedPanID", &ScrollCar::selectedPanID)
        .readOnly("isScrolling", &ScrollCar::isScrolling)
        .field("Cam", &ScrollCar::Cam)
        .readOnly("StartId", &ScrollCar::StartId)
        .op("Scrolling", &ScrollCar::Scrolling);
}

}  // namespace game
