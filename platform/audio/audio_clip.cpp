/*
 * Reads WAV files in two stages. readWavClip looks at the head of the file for rate, channels and
 * length, and decodeWavClip later converts the whole file to 16-bit samples with SDL and publishes
 * them in the clip. Compressed layouts are decoded at once, because their header does not give the
 * length. The path overloads wrap a single file as an asset source and go the same way, and
 * loadWavClip runs both stages.
 */
#include "platform/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/folder_asset_source.h"

namespace cr {

namespace {

// Clips are short effects and loops; anything this large is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;
// Enough for the usual header; readWavClip falls back to the whole file when the data chunk starts
// further in.
constexpr size_t kHeaderBytes = 64u * 1024u;

// The head of an asset (or all of it with whole), checked against the limits; `size` gets its length.
bool readAsset(const AssetSource& assets, const std::string& name, bool whole, std::vector<uint8_t>& out,
               std::uintmax_t& size, std::string& error) {
    FileText read = whole ? assets.read(name, kMaxFileBytes) : assets.readHead(name, kHeaderBytes, size);
    // Only readHead reports the file's length, so for a whole read it is taken from the text.
    if (whole && read.text) size = read.text->size();
    if (!read.text) {
        // A refused asset name comes back with EINVAL and its own explanation, which is passed on;
        // other failures get the general message.
        error = read.errorNumber == EINVAL ? read.error : "cannot read the file";
        if (read.error.starts_with("is larger than")) error = "the file is larger than 64 MB";
        return false;
    }
    if (size == 0) {
        error = "the file is empty";
        return false;
    }
    // For a head read, size is the length of the whole file, so an oversized file is turned down
    // after reading only its first 64 KiB.
    if (size > kMaxFileBytes) {
        error = "the file is larger than 64 MB";
        return false;
    }
    out.assign(read.text->begin(), read.text->end());
    return true;
}

// A lone file as a source of one asset.
struct OneFile {
    FolderAssetSource folder;
    std::string name;
    // A bare "shot.wav" has no parent path, so the current folder stands in for it.
    explicit OneFile(const std::filesystem::path& file)
        : folder({file.has_parent_path() ? file.parent_path() : std::filesystem::path(".")}),
          name(file.filename().string()) {}
};

// Little-endian: the bytes 44 AC 00 00 give 44100. The top byte is cast first because shifting it
// as an int could reach the sign bit.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// frames stays 0 unless plain is set, and decodeWavClip takes that 0 as a sign to fill in the
// length itself.
struct WavHeader {
    int format = 0, channels = 0, rate = 0, blockAlign = 0;
    bool plain = false;  // PCM or float: the length follows from the data chunk's size
    std::uintmax_t frames = 0;
};

// Walks the RIFF chunks of the first bytes of a file of `fileBytes`.
bool parseHeader(const std::vector<uint8_t>& b, std::uintmax_t fileBytes, WavHeader& h, std::string& error) {
    // Set in advance for the bare returns below; it is still there after success, so the caller
    // clears it.
    error = "not a readable WAV file (no RIFF/WAVE header with a format and a data chunk)";
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = u32(b.data() + at + 4);
        const uint8_t* body = b.data() + at + 8;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            // The fields read below take 16 bytes of the body, and the head may have been cut off
            // inside them.
            if (size < 16 || at + 8 + 16 > b.size()) return false;
            h.format = u16(body);
            h.channels = u16(body + 2);
            h.rate = static_cast<int>(u32(body + 4));
            h.blockAlign = u16(body + 12);
            // 0xFFFE marks the extensible layout, whose real format code is the first two bytes of
            // the sub-format at offset 24.
            if (h.format == 0xFFFE && size >= 26 && at + 8 + 26 <= b.size()) h.format = u16(body + 24);
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (!haveFormat) return false;
            if (h.rate <= 0 || h.channels == 0) {
                error = "the WAV header has no sample rate or no channels";
                return false;
            }
            h.plain = (h.format == 1 || h.format == 3) && h.blockAlign > 0;
            // The data size in the header may claim more than the file holds. With data starting
            // at byte 44 of a 1044-byte file, a claim of 4000 is cut to 1000, which is 250 frames
            // at 4 bytes each.
            const std::uintmax_t available = fileBytes - std::min<std::uintmax_t>(fileBytes, at + 8);
            if (h.plain) h.frames = std::min<std::uintmax_t>(size, available) / static_cast<unsigned>(h.blockAlign);
            return true;
        }
        // RIFF chunks are padded to an even length: a chunk of size 5 moves on by 8 + 5 + 1 = 14
        // bytes.
        at += 8 + static_cast<size_t>(size) + (size & 1);
    }
    return false;
}

// Frees SDL's buffer on each way out of decodeBytes, including the error returns.
struct WavBuffer {
    Uint8* data = nullptr;
    ~WavBuffer() {
        if (data) SDL_FreeWAV(data);
    }
};

// Decodes a whole file's bytes to 16-bit interleaved samples.
bool decodeBytes(const std::vector<uint8_t>& bytes, std::vector<int16_t>& out, int& rate, int& channels,
                 std::string& error) {
    // SDL reads straight from this memory without a copy, so bytes must stay unchanged until
    // loading is over.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wavFormat{};
    WavBuffer wav;
    Uint32 length = 0;
    // The 1 hands rw to SDL, which closes it on failure too; closing it here would be a second
    // time.
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &wav.data, &length)) {
        error = std::string("not a readable WAV file (") + SDL_GetError() + ")";
        return false;
    }
    if (wavFormat.freq <= 0 || wavFormat.channels == 0) {
        error = "the WAV header has no sample rate or no channels";
        return false;
    }
    channels = wavFormat.channels >= 2 ? 2 : 1;
    rate = wavFormat.freq;
    SDL_AudioCVT cvt;
    // The same rate goes in on both sides, so only the sample format and the channel count change
    // and nothing is resampled.
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                          static_cast<Uint8>(channels), wavFormat.freq) < 0) {
        error = std::string("unsupported sample layout (") + SDL_GetError() + ")";
        return false;
    }
    // Already 16-bit with one or two channels: the samples are copied as they are, and an odd last
    // byte is dropped by the division.
    if (!cvt.needed) {
        out.resize(length / sizeof(int16_t));
        std::memcpy(out.data(), wav.data, out.size() * sizeof(int16_t));
        return true;
    }
    // SDL converts in place, so the buffer needs room for the largest step on the way: 1000 bytes
    // with a len_mult of 4 take 4000.
    std::vector<Uint8> converted(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    if (length > 0) std::memcpy(converted.data(), wav.data, length);
    cvt.buf = converted.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) < 0) {
        error = std::string("cannot convert the samples (") + SDL_GetError() + ")";
        return false;
    }
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels);
    // Dividing first keeps whole frames only: 1003 stereo bytes give 250 frames, so 500 samples.
    out.resize(static_cast<size_t>(cvt.len_cvt) / frameBytes * static_cast<size_t>(channels));
    std::memcpy(out.data(), converted.data(), out.size() * sizeof(int16_t));
    return true;
}

}  // namespace

// Full scale is uneven in 16 bits: -1.0 becomes -32768, but 1.0 would be 32768 and is held at
// 32767. Louder input is clipped rather than wrapped round.
int16_t AudioClip::sampleOf(float value) {
    return static_cast<int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(int rate, int channels, std::vector<int16_t> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    clip->channels = channels;
    // Counted before the samples are moved away. An unfinished last frame is left out: 7 stereo
    // samples make 3 frames.
    clip->frameCount = channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    clip->publish(std::move(samples));
    return clip;
}

// Returns a clip whose rate, channels and length are known but, for plain layouts, whose samples
// are not yet decoded. On failure it returns null with the reason in error.
std::shared_ptr<AudioClip> readWavClip(const AssetSource& assets, const std::string& name, std::string& error) {
    std::uintmax_t size = 0;
    std::vector<uint8_t> head;
    if (!readAsset(assets, name, false, head, size, error)) return nullptr;
    WavHeader h;
    bool ok = parseHeader(head, size, h, error);
    // Chunks before the data that fill the first 64 KiB: read the whole header after all.
    if (!ok && size > head.size()) ok = readAsset(assets, name, true, head, size, error) && parseHeader(head, size, h, error);
    if (!ok) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->fileBytes = size;
    clip->sampleRate = h.rate;
    clip->channels = h.channels >= 2 ? 2 : 1;
    clip->frameCount = static_cast<size_t>(h.frames);
    error.clear();
    if (!h.plain && !decodeWavClip(assets, name, *clip, error)) return nullptr;  // compressed: its length needs decoding
    return clip;
}

bool decodeWavClip(const AssetSource& assets, const std::string& name, AudioClip& clip, std::string& error) {
    std::uintmax_t size = 0;
    std::vector<uint8_t> bytes;
    if (!readAsset(assets, name, true, bytes, size, error)) return false;
    std::vector<int16_t> samples;
    int rate = 0, channels = 0;
    if (!decodeBytes(bytes, samples, rate, channels, error)) return false;
    // A clip that already has its length keeps the header's values; only the samples are added.
    if (clip.sampleRate == 0 || clip.frameCount == 0) {  // a layout whose header did not give the length
        clip.sampleRate = rate;
        clip.channels = channels;
        clip.frameCount = samples.size() / static_cast<size_t>(channels);
    }
    clip.publish(std::move(samples));
    return true;
}

std::shared_ptr<AudioClip> readWavClip(const std::filesystem::path& file, std::string& error) {
    const OneFile one(file);
    return readWavClip(one.folder, one.name, error);
}

bool decodeWavClip(const std::filesystem::path& file, AudioClip& clip, std::string& error) {
    const OneFile one(file);
    return decodeWavClip(one.folder, one.name, clip, error);
}

std::shared_ptr<const AudioClip> loadWavClip(const std::filesystem::path& file, std::string& error) {
    auto clip = readWavClip(file, error);
    if (!clip) return nullptr;
    // Compressed clips were decoded by readWavClip already, so this second read of the file is for
    // the plain ones.
    if (!clip->ready() && !decodeWavClip(file, *clip, error)) return nullptr;
    return clip;
}

}  // namespace cr
