#include "platform/ads/ads_setup.h"

#include "platform/ads/ads_client.h"
#include "platform/ads/house_advert.h"
#include "platform/registry.h"
#include "platform/runtime.h"

namespace cr {

void registerAdsComponents(Registry& registry) {
    registry.add<HouseAdvert>("HouseAdvert")
        .field("caption", &HouseAdvert::caption)
        .field("testCaption", &HouseAdvert::testCaption)
        .field("captionKey", &HouseAdvert::captionKey)
        .field("testCaptionKey", &HouseAdvert::testCaptionKey)
        .field("countdown", &HouseAdvert::countdown)
        .field("countdownKey", &HouseAdvert::countdownKey)
        .field("earnedKey", &HouseAdvert::earnedKey)
        .op("Close", &HouseAdvert::Close)
        .op("Visit", &HouseAdvert::Visit);
}

void installAds(Runtime& runtime) {
    // The run's client is made once and never replaced: it is looked up on the first frame only.
    runtime.addFrameListener([&runtime, client = static_cast<ads::AdsClient*>(nullptr)]() mutable {
        if (!client) client = &ads::adsClient(runtime);
        client->pump();
    });
}

}  // namespace cr
