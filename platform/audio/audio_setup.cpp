/*
 * Describes the sound source to the registry and sets up the run's audio at start. Installation
 * tries for a device unless the run is headless, hands the engine the device or null, then
 * registers a step that gives a scene its upkeep system. That system drives the one engine of the
 * run from the scene's late frame.
 */
#include "platform/audio/audio_setup.h"
#include "platform/audio/mixer_group_codec.h"

#include <memory>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/scene_system.h"

namespace cr {

namespace {

// Moves the clocks of the playing sounds by real frame time (sounds ignore the game's time scale).
class AudioUpkeep : public SceneSystem {
public:
    explicit AudioUpkeep(Runtime& runtime) : runtime_(runtime) {}
    // The engine is looked up on each call, so one put into the slot later is picked up.
    void lateFrame(float /*scaledDt*/) override { audioEngine(runtime_).advance(runtime_.time().unscaledDeltaTime); }

private:
    Runtime& runtime_;
};

}  // namespace

void registerAudioComponents(Registry& registry) {
    // "enabled" goes through setEnabled rather than straight to a field; "isPlaying" is given no
    // setter.
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("playOnStart", &AudioSource::playOnStart)
        .field("outputGroup", &AudioSource::outputGroup)
        .property<bool>(
            "enabled", [](const AudioSource& s) { return s.enabled(); }, [](AudioSource& s, bool on) { s.setEnabled(on); })
        .property<bool>("isPlaying", [](const AudioSource& s) { return s.isPlaying(); }, nullptr)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
}

void installAudio(Runtime& runtime) {
    std::unique_ptr<AudioDevice> device;
    if (runtime.config().headless) {
        runtime.log().write("audio: headless run, no sound device opened; sounds keep time silently");
    } else {
        std::string error;
        device = AudioDevice::open(error);
        if (!device)
            runtime.log().write("audio: no sound device (" + error + "); the game runs silently");
    }
    // Replaces an engine already in the slot, along with its list of playing sources, so this
    // belongs before any sound starts.
    installAudioEngine(runtime, std::move(device));
    runtime.addSceneSetup([&runtime](Scene& scene) { scene.addSystem(std::make_unique<AudioUpkeep>(runtime)); });
}

}  // namespace cr
