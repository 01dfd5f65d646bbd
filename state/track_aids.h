#pragma once
// The aids on the track, each with a switch in the main menu's settings: the ghost of the best run on a
// level finished before, and the best-distance marker on one not finished yet. Kept in the preferences
// under keys of their own, beside the progress record; on unless the player switched them off.
#include <string>

namespace cr {
class PrefsStore;
}  // namespace cr

namespace game {

enum class TrackAid { Ghost, BestMarker };

const char* trackAidKey(TrackAid aid);  // "Ghost", "BestMarker"
bool trackAidOn(const cr::PrefsStore& prefs, TrackAid aid);
void setTrackAid(cr::PrefsStore& prefs, TrackAid aid, bool on);

}  // namespace game
