#pragma once
// The build's backends for the services the game reaches through an interface: adverts and the game
// service. The desktop's are the game's own local ones (platform/backends/desktop_backends.cpp); a phone
// port writes its own file with these two functions and builds it instead.
#include <memory>

namespace cr {

class Runtime;
namespace ads {
class AdsClient;
}
namespace gameservices {
class GameServicesClient;
}

std::shared_ptr<ads::AdsClient> makeAdsBackend(Runtime& runtime);
std::unique_ptr<gameservices::GameServicesClient> makeGameServicesBackend(Runtime& runtime);

}  // namespace cr
