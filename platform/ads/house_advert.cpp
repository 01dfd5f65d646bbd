#include "platform/ads/house_advert.h"

#include "platform/ads/ads_client.h"
#include "platform/object.h"
#include "platform/ui/graphics.h"

namespace cr {

void HouseAdvert::Close() { ads::adsClient(runtime()).advertClosed(object()); }

void HouseAdvert::Visit() { ads::adsClient(runtime()).advertVisited(object()); }

void HouseAdvert::markAsTest() {
    if (GameObject* target = caption.get())
        if (auto* text = target->getComponent<Text>()) text->setText(testCaption);
}

}  // namespace cr
