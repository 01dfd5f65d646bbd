/*
 * Hands the one registry to both ads registration functions, video before garage.
 */
#include "services/register_services.h"

#include "services/ads_garage.h"
#include "services/ads_video.h"

namespace game {

void registerServicesComponents(cr::Registry& registry) {
    registerAdsVideo(registry);
    registerAdsGarage(registry);
}

}  // namespace game
