#include "platform/platform_setup.h"

#include "platform/audio/audio_setup.h"
#include "platform/registry.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"

namespace cr {

void registerPlatformComponents(Registry& registry) {
    registerAudioComponents(registry);
}

void installPlatform(Runtime& runtime, ScriptActions& /*actions*/) {
    installAudio(runtime);
}

}  // namespace cr
