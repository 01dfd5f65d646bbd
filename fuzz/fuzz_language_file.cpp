// A language file (Languages/CODE.json).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/langs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const game::LangsParse parsed = game::parseLangs(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.texts && parsed.problems.empty()) std::abort();  // a refusal always says why
    return 0;
}
