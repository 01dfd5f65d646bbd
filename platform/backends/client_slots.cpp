// One advert client and one game-service client per run, made by the build's backend on first use.
#include "platform/ads/ads_client.h"
#include "platform/backends.h"
#include "platform/gameservices/game_services_client.h"
#include "platform/runtime.h"

namespace cr {
namespace {

// Runtime::shared needs default-constructible types.
struct AdsClientSlot {
    std::shared_ptr<ads::AdsClient> client;
};
struct GameServicesClientSlot {
    std::unique_ptr<gameservices::GameServicesClient> client;
};

}  // namespace

std::shared_ptr<ads::AdsClient> ads::adsClientOf(GameContext& runtime) {
    auto& slot = runtime.shared<AdsClientSlot>();
    if (!slot.client) slot.client = makeAdsBackend(Runtime::of(runtime));
    return slot.client;
}

gameservices::GameServicesClient& gameservices::gameServicesClient(GameContext& runtime) {
    auto& slot = runtime.shared<GameServicesClientSlot>();
    if (!slot.client) slot.client = makeGameServicesBackend(Runtime::of(runtime));
    return *slot.client;
}

}  // namespace cr
