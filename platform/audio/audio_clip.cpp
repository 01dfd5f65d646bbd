#include "platform/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/file_text.h"

namespace cr {

namespace {

// Clips are short effects and loops; anything this large is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

struct WavBuffer {
    Uint8* data = nullptr;
    ~WavBuffer() {
        if (data) SDL_FreeWAV(data);
    }
};

}  // namespace

std::shared_ptr<const AudioClip> loadWavClip(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read the file";
        return nullptr;
    }
    if (size == 0) {
        error = "the file is empty";
        return nullptr;
    }
    if (size > kMaxFileBytes) {
        error = "the file is larger than 64 MB";
        return nullptr;
    }
    const FileText read = readRegularFile(file, static_cast<std::size_t>(kMaxFileBytes));
    if (!read.text) {
        error = "cannot read the file (" + read.error + ")";
        return nullptr;
    }
    const std::string& bytes = *read.text;

    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec wavFormat{};
    WavBuffer wav;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &wav.data, &length)) {
        error = std::string("not a readable WAV file (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (wavFormat.freq <= 0 || wavFormat.channels == 0) {
        error = "the WAV header has no sample rate or no channels";
        return nullptr;
    }

    const int channels = wavFormat.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS, static_cast<Uint8>(channels),
                          wavFormat.freq) < 0) {
        error = std::string("unsupported sample layout (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::vector<Uint8> converted(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    if (length > 0) std::memcpy(converted.data(), wav.data, length);
    cvt.buf = converted.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = std::string("cannot convert the samples (") + SDL_GetError() + ")";
        return nullptr;
    }
    const size_t bytesOut = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = wavFormat.freq;
    clip->channels = channels;
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(channels);
    clip->samples.resize(bytesOut / frameBytes * static_cast<size_t>(channels));
    std::memcpy(clip->samples.data(), converted.data(), clip->samples.size() * sizeof(float));
    return clip;
}

}  // namespace cr
