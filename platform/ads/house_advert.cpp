#include "platform/ads/house_advert.h"

#include <cmath>

#include "platform/ads/ads_client.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/ui/graphics.h"
#include "platform/ui/text_table.h"

namespace cr {

void HouseAdvert::Close() { ads::adsClient(runtime()).advertClosed(object()); }

void HouseAdvert::Visit() { ads::adsClient(runtime()).advertVisited(object()); }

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
    if (rewardAt_ < 0) {
        line->setText({});
        return;
    }
    const double left = rewardAt_ - runtime().time().unscaledTime;
    const long seconds = std::lround(std::ceil(left - 1e-9));
    line->setText(seconds > 0 ? fillText(table.get(countdownKey, "{seconds}"), {{"seconds", std::to_string(seconds)}})
                              : table.get(earnedKey, "✓"));
}

}  // namespace cr
