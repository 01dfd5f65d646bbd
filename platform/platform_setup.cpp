#include "platform/platform_setup.h"

#include "platform/registry.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"

namespace cr {

void registerPlatformComponents(Registry& /*registry*/) {}

void installPlatform(Runtime& /*runtime*/, ScriptActions& /*actions*/) {}

}  // namespace cr
