#pragma once
// Wiring of the advertising client into a run: the house advert's component type, and the frame
// listener that delivers advert events.
namespace cr {

class Registry;
class Runtime;

void registerAdsComponents(Registry& registry);
void installAds(Runtime& runtime);

}  // namespace cr
