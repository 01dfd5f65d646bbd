#pragma once
// Wires audio into a run: the AudioSource component type, the sound device (or the silent stand-in), and
// the per-scene upkeep that keeps the playing sounds' clocks moving.
namespace cr {

class Registry;
class Runtime;

void registerAudioComponents(Registry& registry);
// Opens the sound device unless the run is headless; without one the run goes on silently (one log line).
void installAudio(Runtime& runtime);

}  // namespace cr
