// The progress record's stored text (the value under "Save").
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "state/save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const game::SaveReadResult read = game::readSaveJson(text);
    if (!read.usable && read.problems.empty()) std::abort();  // a refusal always says why
    // Whatever was taken is written so that it reads back identically.
    const std::string written = game::writeSaveJson(read.record);
    const game::SaveReadResult again = game::readSaveJson(written);
    if (!again.usable || !again.problems.empty() || !(again.record == read.record)) std::abort();
    return 0;
}
