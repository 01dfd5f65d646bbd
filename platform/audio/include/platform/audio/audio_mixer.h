#pragma once
// The game's audio mixer: the groups every sound plays through and their volume faders in decibels.
// One mixer serves the whole run (the main menu's switches stay in force in every later scene).
//
// Groups: "Master", with "Music" and "SFX" below it. Exposed faders: "MasterVolume", "MusicVolume",
// "SFXVolume". A fader at -80 dB or below is silent; above that the gain is 10^(dB/20), so +4 dB
// boosts a group above full scale (the output is clamped, never wrapped). Faders read back what was set.
#include <array>
#include <string>
#include <string_view>


namespace cr {

class GameContext;
class Runtime;

class AudioMixer {
public:
    static constexpr std::array<std::string_view, 3> kGroups{"Master", "Music", "SFX"};
    static constexpr float kSilentDecibels = -80.0f;
    static constexpr float kLoudestDecibels = 20.0f;  // faders above this act as +20 dB (gain 10)

    // false for an unknown parameter or a value that is not a number; the fader then keeps its value.
    bool setFloat(const std::string& parameter, float decibels);
    bool getFloat(const std::string& parameter, float& decibels) const;
    // Linear gain of a group including the groups above it; "" is the master. 0 for an unknown group.
    float groupGain(const std::string& group) const;

    static bool hasGroup(std::string_view group);
    static float decibelsToGain(float decibels);

private:
    int faderIndex(const std::string& parameter) const;
    std::array<float, kGroups.size()> decibels_{0, 0, 0};  // per group, in kGroups order
    // decibelsToGain of each fader, worked out when it is set (every playing sound asks every frame).
    std::array<float, kGroups.size()> gains_{1, 1, 1};  // 0 dB is a gain of exactly 1
};

// The run's mixer (the same as runtime.shared<AudioMixer>()).
AudioMixer& audioMixer(GameContext& runtime);

// A scene field naming an output group ("SFX"); an empty name plays straight into the master.
struct MixerGroupName {
    std::string name;
    bool operator==(const MixerGroupName&) const = default;
};

}  // namespace cr
