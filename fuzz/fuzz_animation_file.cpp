// An animation file (animations/NAME.json): states, frames, parameters and transitions.
#include <cstdint>

#include "platform/file_text.h"
#include "platform/json.h"
#include "platform/render/animation_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json parsed;
    if (cr::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), parsed)) return 0;
    const cr::AnimationParse parse =
        cr::parseAnimation(parsed, "fuzz", [](const std::string& asset) { return asset.size() % 2 == 0; });
    if (!parse.controller && parse.error.empty()) std::abort();  // a refusal always says why
    return 0;
}
