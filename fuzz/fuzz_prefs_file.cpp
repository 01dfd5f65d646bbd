// The preferences file as found at start-up: any bytes at all in place of prefs.json.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/log.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = fuzz::scratchDir("prefs");
    const auto file = dir / "prefs.json";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove(entry.path(), ec);
    fuzz::writeBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));
    cr::Log log;
    log.setEcho(false);
    cr::PrefsStore store(file, log);
    // What was loaded must survive a save and a second start unchanged.
    if (store.has("Save") && !store.detached()) {
        const std::string value = store.get("Save");
        store.set("Save", value);
        cr::PrefsStore again(file, log);
        if (again.get("Save") != value) std::abort();
    }
    return 0;
}
