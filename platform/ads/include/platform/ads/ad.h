#pragma once
// Ad: what interstitial and rewarded ads share. An ad is made for one unit id and one owner component,
// loads once per load(), and opens the house advert on show(). Everything it reports reaches the
// handlers later, from the frame loop on the game thread; once the owner component is gone (its scene
// was unloaded) or the ad is destroyed, nothing more is reported.
//
// Hold an ad by std::shared_ptr (make it with create()): the client keeps only weak references, so
// dropping the last shared_ptr ends it as destroy() does.
#include <memory>
#include <string>

#include "platform/ads/ad_types.h"
#include "platform/component.h"  // a Ref to a component is read inline
#include "platform/ref.h"

namespace cr::ads {

class AdsClient;

enum class AdFormat { Interstitial, Rewarded };

// Loading → Loaded or Failed; Loaded → Showing → Shown. A show that fails also uses up the advert.
enum class AdState { Idle, Loading, Loaded, Failed, Showing, Shown, Destroyed };
const char* adStateName(AdState state);

// One event on its way from the client to an ad's handlers.
enum class AdEventKind { Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed, LeavingApplication };
struct AdEventData {
    AdEventKind kind = AdEventKind::Loaded;
    std::string message;  // FailedToLoad, FailedToShow
    Reward reward;        // EarnedReward
};

class Ad : public std::enable_shared_from_this<Ad> {
public:
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;
    virtual ~Ad() = default;

    const std::string& unitId() const { return unitId_; }
    AdFormat format() const { return format_; }
    AdState state() const { return state_; }

    // Starts loading; the loaded or failed-to-load event follows after the client's delay. Ignored
    // while a load is under way or the advert is on screen.
    void load(const AdRequest& request);
    bool isLoaded() const { return state_ == AdState::Loaded; }
    // Opens the house advert if the ad has loaded. An interstitial that cannot show stays silent; a
    // rewarded ad reports failed-to-show.
    void show();
    // No more events; a house advert still on screen for this ad goes away at the end of the frame.
    void destroy();

protected:
    Ad(Component& owner, std::string unitId, AdFormat format);
    // Raises the event on the subscribed handlers (the client has checked the owner is alive).
    virtual void deliver(const AdEventData& event) = 0;
    virtual void clearHandlers() = 0;

private:
    friend class AdsClient;
    bool ownerGone() const { return !owner_; }

    Ref<Component> owner_;
    std::weak_ptr<AdsClient> client_;
    std::string unitId_;
    AdFormat format_;
    AdState state_ = AdState::Idle;
};

}  // namespace cr::ads
