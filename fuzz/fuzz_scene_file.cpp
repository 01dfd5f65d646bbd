// A scene file (and, through its template uses and "set" overrides, the template files): read, built and
// given its creation steps, exactly as the game loads a scene.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = fuzz::scratchDir("scene");
    static const std::filesystem::path assets = fuzz::assetsWithOwnScenes(dir);
    static fuzz::Game& g = fuzz::game(assets, dir / "data");
    fuzz::writeBytes(assets / "scenes" / "fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    g.runtime->loadScene("fuzz");
    fuzz::endInput(g);
    return 0;
}
