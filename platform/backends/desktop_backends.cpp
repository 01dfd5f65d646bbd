// The desktop build's backends: the game's own house adverts and its local game service.
#include "platform/backends.h"

#include "platform/ads/local_ads_client.h"
#include "platform/gameservices/local_game_services_client.h"

namespace cr {

std::shared_ptr<ads::AdsClient> makeAdsBackend(Runtime& runtime) {
    return std::make_shared<ads::LocalAdsClient>(runtime);
}

std::unique_ptr<gameservices::GameServicesClient> makeGameServicesBackend(Runtime& runtime) {
    return std::make_unique<gameservices::LocalGameServicesClient>(runtime);
}

}  // namespace cr
