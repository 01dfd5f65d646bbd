#pragma once
// A sound clip: its layout from the WAV header, and 16-bit samples at the file's own rate, mono or stereo
// (interleaved), once decoded. Without a sound device nothing is decoded: the header alone gives the
// length that the sources' clocks run on. With one, long clips (music) are decoded in the background and
// start sounding when ready.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cr {

class AssetSource;

struct AudioClip {
    int sampleRate = 0;
    int channels = 1;        // 1 or 2
    size_t frameCount = 0;   // from the header
    std::uintmax_t fileBytes = 0;
    std::vector<int16_t> samples;  // frames × channels; read only once ready() (another thread may fill it)

    size_t frames() const { return frameCount; }
    // Seconds at pitch 1; 0 for a clip that could not be read.
    double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
    bool ready() const { return decoded_.load(std::memory_order_acquire); }
    // Frames that can be mixed (0 until decoded).
    size_t decodedFrames() const { return ready() && channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    // Publishes decoded samples; the layout fields stay as the header gave them.
    void publish(std::vector<int16_t> decoded) {
        samples = std::move(decoded);
        decoded_.store(true, std::memory_order_release);
    }
    // A clip built from samples at hand (tests, benchmarks).
    static std::shared_ptr<AudioClip> fromSamples(int rate, int channels, std::vector<int16_t> samples);
    static int16_t sampleOf(float value);

private:
    std::atomic<bool> decoded_{false};
};

// Reads a WAV file's header (one read of at most its first 64 KiB): rate, channels and length. Needs no
// sound device. A layout other than plain PCM or float is decoded in full here to learn its length. On
// failure returns nullptr and says why in `error`.
std::shared_ptr<AudioClip> readWavClip(const std::filesystem::path& file, std::string& error);
// Reads the whole file in one read and decodes it to 16-bit samples (more than two channels are mixed
// down to stereo), then publishes them. Safe on another thread: it touches nothing but `clip`.
bool decodeWavClip(const std::filesystem::path& file, AudioClip& clip, std::string& error);
// Both: a clip ready to mix.
std::shared_ptr<const AudioClip> loadWavClip(const std::filesystem::path& file, std::string& error);

// The same for an asset by its name ("sounds/motor.wav"), read through the game's asset source.
std::shared_ptr<AudioClip> readWavClip(const AssetSource& assets, const std::string& name, std::string& error);
bool decodeWavClip(const AssetSource& assets, const std::string& name, AudioClip& clip, std::string& error);

}  // namespace cr
