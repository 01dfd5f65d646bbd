#include "state/track_aids.h"

#include "platform/prefs.h"

namespace game {

const char* trackAidKey(TrackAid aid) { return aid == TrackAid::Ghost ? "Ghost" : "BestMarker"; }

// Only a stored "0" switches an aid off: a missing or unreadable value leaves it on.
bool trackAidOn(const cr::PrefsStore& prefs, TrackAid aid) { return prefs.get(trackAidKey(aid)) != "0"; }

void setTrackAid(cr::PrefsStore& prefs, TrackAid aid, bool on) { prefs.set(trackAidKey(aid), on ? "1" : "0"); }

}  // namespace game
