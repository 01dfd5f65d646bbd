#pragma once
// HouseAdvert: the component on the root of the house advert template. Its buttons call Close (the
// player dismisses the advert) and Visit (the player taps through to the advertiser).
#include <string>

#include "platform/component.h"
#include "platform/ref.h"

namespace cr {

class HouseAdvert : public Component {
public:
    ObjectRef caption;        // the object whose Text names the advert
    std::string testCaption;  // shown instead when the advert is served to a test unit

    void Close();
    void Visit();
    // Marks the advert as a test advert, as advertising services label what they serve to test units.
    void markAsTest();
};

}  // namespace cr
