/*
 * Refreshes the advert's caption and countdown on every frame and passes its two buttons on to the
 * local client, which decides what a close or a visit means.
 */
#include "platform/ads/house_advert.h"

#include <cmath>

#include "platform/ads/local_ads_client.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/ui/graphics.h"
#include "platform/ui/text_table.h"

namespace cr {

// The house advert is the local backend's own screen: only that client is told of its buttons.
static ads::LocalAdsClient* localClient(GameContext& runtime) {
    // The cast gives null when another kind of client serves the run; the button press is then
    // logged and dropped.
    auto* local = dynamic_cast<ads::LocalAdsClient*>(&ads::adsClient(runtime));
    if (!local) runtime.log().write("ads: a house advert's button was used while another advert backend serves adverts");
    return local;
}

void HouseAdvert::Close() {
    if (auto* client = localClient(runtime())) client->advertClosed(object());
}

void HouseAdvert::Visit() {
    if (auto* client = localClient(runtime())) client->advertVisited(object());
}

// Sets the caption at once as well as the flag, so the test label does not wait for the next
// onFrame().
void HouseAdvert::markAsTest() {
    test_ = true;
    if (GameObject* target = caption.get())
        if (auto* text = target->getComponent<Text>()) text->setText(textTable(runtime()).get(testCaptionKey, testCaption));
}

void HouseAdvert::onFrame() {
    const TextTable& table = textTable(runtime());
    if (auto* text = caption ? caption->getComponent<Text>() : nullptr)
        text->setText(test_ ? table.get(testCaptionKey, testCaption) : table.get(captionKey, text->getText()));
    auto* line = countdown ? countdown->getComponent<Text>() : nullptr;
    if (!line) return;
    // A negative time, the initial value, means that no reward was set, and the countdown line is
    // kept blank.
    if (rewardAt_ < 0) {
        line->setText({});
        return;
    }
    const double left = rewardAt_ - runtime().time().unscaledTime;
    // Rounds up, so 2.1 seconds left reads 3, and the earned text appears only when nothing is
    // left. Taking off 1e-9 keeps 3.0000000001 from showing as 4.
    const long seconds = std::lround(std::ceil(left - 1e-9));
    line->setText(seconds > 0 ? fillText(table.get(countdownKey, "{seconds}"), {{"seconds", std::to_string(seconds)}})
                              : table.get(earnedKey, "✓"));
}

}  // namespace cr
