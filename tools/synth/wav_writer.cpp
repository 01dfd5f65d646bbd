/*
 * Builds a whole WAV file in memory and, through writeWav, puts it on disk in a single write. The
 * put helpers append to the end of one byte vector, so the order of calls in encodeWav is the file
 * layout. The size fields come first and are worked out from the clip's frame count, not patched
 * in later.
 */
#include "tools/synth/wav_writer.h"

#include <cmath>
#include <fstream>

namespace cr::synth {

namespace {
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Lowest byte first, as WAV needs on any host: 0x11223344 goes out as 44 33 22 11.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

// The array type accepts a four-letter literal plus its terminator, which is not written; hence
// the space in "fmt ".
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// NaN is tested first because it fails both clamp comparisons and would reach lround. Full scale
// is 32767 both ways, so -1.0 gives -32767.
std::int16_t quantise(float s) {
    if (std::isnan(s)) return 0;
    const float clamped = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
    return static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
}
}  // namespace

std::vector<std::uint8_t> encodeWav(const Clip& clip) {
    const auto channels = static_cast<std::uint16_t>(clip.channels);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
    const std::uint16_t blockAlign = channels * 2;
    const auto dataBytes = static_cast<std::uint32_t>(clip.frames() * blockAlign);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 400 data
    // bytes give 436.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * blockAlign);
    put16(out, blockAlign);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    const std::size_t count = clip.frames() * channels;
    for (std::size_t i = 0; i < count; ++i) put16(out, static_cast<std::uint16_t>(quantise(clip.samples[i])));
    return out;
}

bool writeWav(const std::filesystem::path& path, const Clip& clip, std::string& error) {
    const std::vector<std::uint8_t> bytes = encodeWav(clip);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot open " + path.string() + " for writing";
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace cr::synth
