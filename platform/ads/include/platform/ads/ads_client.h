#pragma once
// AdsClient: the game's own advertising service, one per run. It serves house adverts: a load completes
// after the settings' delay of unscaled time (frame time in headless runs), and a show puts the
// full-screen template "house_advert" over the scene until the player closes it.
//
// Threading: load() and show() only record what to do; the outcome is posted to an event queue, and
// pump() — run once per frame by the frame listener that installAds adds — finishes due loads and then
// hands every queued event to its ad on the game thread. Events of an ad whose owner component is gone,
// or that was destroyed, are dropped.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ads/ad.h"
#include "platform/ads/ad_event_queue.h"
#include "platform/ads/ads_settings.h"
#include "platform/ref.h"

namespace cr {
class GameObject;
class GameContext;
class Runtime;
}  // namespace cr

namespace cr::ads {

class AdsClient {
public:
    static constexpr const char* kAdvertTemplate = "house_advert";

    explicit AdsClient(GameContext& runtime) : runtime_(runtime) {}

    // Read from assets/data/ads.json (and CRATERRUN_ADS_MODE) the first time they are needed.
    const AdsSettings& settings();

    // Once per frame, on the game thread.
    void pump();

    // The house advert on screen, or null.
    GameObject* advertOnScreen() const { return showing_ ? showing_->advert.get() : nullptr; }

    // --- from Ad ---
    void startLoad(Ad& ad);
    void show(Ad& ad);
    // --- from the house advert's buttons ---
    void advertClosed(GameObject& advert);
    void advertVisited(GameObject& advert);

private:
    struct PendingLoad {
        std::weak_ptr<Ad> ad;
        double due = 0;
        std::optional<std::string> failure;  // empty: the load succeeds
    };
    struct Showing {
        std::weak_ptr<Ad> ad;
        ObjectRef advert;
        double openedAt = 0;
        bool visited = false;
    };

    double now() const;
    std::optional<std::string> loadRefusal(const Ad& ad);
    void refuseShow(Ad& ad, std::string message, bool usedUp);
    void finishDueLoads();
    void checkAdvertOnScreen();
    void deliverQueued();

    GameContext& runtime_;
    std::optional<AdsSettings> settings_;
    std::vector<PendingLoad> pending_;
    std::optional<Showing> showing_;
    AdEventQueue queue_;
};

// The run's client (made on first use).
std::shared_ptr<AdsClient> adsClientOf(GameContext& runtime);
inline AdsClient& adsClient(GameContext& runtime) { return *adsClientOf(runtime); }

}  // namespace cr::ads
