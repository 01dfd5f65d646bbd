#pragma once
// AdsClient: what the game asks of an advertising service, one per run. The desktop's backend is the game's
// own house adverts (local_ads_client.h); which backend a build uses is chosen in platform/backends.h.
//
// Threading: load and show only record what to do; every outcome reaches the ad's handlers later, from
// pump() (once per frame, on the game thread). Events of an ad whose owner component is gone, or that was
// destroyed, are dropped.
#include <memory>

#include "platform/ads/ad.h"
#include "platform/ads/ads_settings.h"

namespace cr {
class GameObject;
class GameContext;
}  // namespace cr

namespace cr::ads {

class AdsClient {
public:
    virtual ~AdsClient() = default;

    // Unit ids and timings (assets/data/ads.json), read the first time they are needed.
    virtual const AdsSettings& settings() = 0;
    // Once per frame, on the game thread: finishes due work and delivers queued events.
    virtual void pump() = 0;
    // The advert on screen, or null.
    virtual GameObject* advertOnScreen() const = 0;

    // --- from Ad ---
    virtual void startLoad(Ad& ad) = 0;
    virtual void show(Ad& ad) = 0;

protected:
    // What a backend may do to an ad (Ad keeps these to itself and its client).
    static void setState(Ad& ad, AdState state) { ad.state_ = state; }
    static bool ownerGone(const Ad& ad) { return ad.ownerGone(); }
    static void deliver(Ad& ad, const AdEventData& event) { ad.deliver(event); }
};

// The run's client, made on first use by the build's backend (platform/backends.h).
std::shared_ptr<AdsClient> adsClientOf(GameContext& runtime);
inline AdsClient& adsClient(GameContext& runtime) { return *adsClientOf(runtime); }

}  // namespace cr::ads
