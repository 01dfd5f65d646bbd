/*
 * Guards an ad's state and hands the real work of loading and showing to the client, which later
 * changes the state and delivers the events.
 */
#include "platform/ads/ad.h"

#include "platform/ads/ads_client.h"
#include "platform/component.h"

namespace cr::ads {

const char* adStateName(AdState state) {
    switch (state) {
        case AdState::Idle: return "idle";
        case AdState::Loading: return "loading";
        case AdState::Loaded: return "loaded";
        case AdState::Failed: return "failed";
        case AdState::Showing: return "showing";
        case AdState::Shown: return "shown";
        case AdState::Destroyed: return "destroyed";
    }
    return "idle";
}

Ad::Ad(Component& owner, std::string unitId, AdFormat format)
    : owner_(owner.shared_from_this()),
      client_(adsClientOf(owner.runtime())),
      unitId_(std::move(unitId)),
      format_(format) {}

void Ad::load(const AdRequest&) {
    // A Loaded, Failed or Shown ad may load again; from Loaded this gives up the advert it had.
    if (state_ == AdState::Destroyed || state_ == AdState::Loading || state_ == AdState::Showing) return;
    if (auto client = client_.lock()) client->startLoad(*this);
}

void Ad::show() {
    if (state_ == AdState::Destroyed) return;
    if (auto client = client_.lock()) client->show(*this);
}

// Does not call the client: its next pump() sees the Destroyed state, drops a pending load and
// queued events, and removes an advert still on screen.
void Ad::destroy() {
    state_ = AdState::Destroyed;
    clearHandlers();
}

}  // namespace cr::ads
