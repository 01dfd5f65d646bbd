// A run recording file (--replay FILE, the kept runs under <data>/runs).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "level/run_recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const game::DecodedRecording read = game::decodeRecording(bytes, "");
    if (!read.run) {
        if (read.error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    // What was read is written so that it reads back and writes again to the same bytes.
    const std::string written = game::encodeRecording(*read.run);
    const game::DecodedRecording again = game::decodeRecording(written, "");
    if (!again.run || game::encodeRecording(*again.run) != written) std::abort();
    return 0;
}
