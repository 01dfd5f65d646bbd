/*
 * Keeps a decibel value and a linear gain for each fader. Setting a fader looks up its name and
 * works out the gain once, so asking for a group's gain takes only a lookup and a multiplication
 * of stored gains. Names are matched exactly, and an empty group name stands for the master.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace cr {

namespace {

// Must stay in kGroups order: an index found here and one from groupIndex pick the same entries of
// decibels_ and gains_.
constexpr std::array<std::string_view, AudioMixer::kGroups.size()> kFaders{"MasterVolume", "MusicVolume",
                                                                          "SFXVolume"};
constexpr size_t kMaster = 0;

int groupIndex(std::string_view group) {
    if (group.empty()) return static_cast<int>(kMaster);
    for (size_t i = 0; i < AudioMixer::kGroups.size(); ++i)
        if (AudioMixer::kGroups[i] == group) return static_cast<int>(i);
    return -1;
}

}  // namespace

float AudioMixer::decibelsToGain(float decibels) {
    if (!(decibels > kSilentDecibels)) return 0.0f;  // NaN reads as silent too
    // -20 dB gives 0.1; +40 dB is cut to 20 and gives 10.
    return std::pow(10.0f, std::min(decibels, kLoudestDecibels) / 20.0f);
}

bool AudioMixer::hasGroup(std::string_view group) { return groupIndex(group) >= 0; }

int AudioMixer::faderIndex(const std::string& parameter) const {
    for (size_t i = 0; i < kFaders.size(); ++i)
        if (kFaders[i] == parameter) return static_cast<int>(i);
    return -1;
}

bool AudioMixer::setFloat(const std::string& parameter, float decibels) {
    const int i = faderIndex(parameter);
    if (i < 0 || std::isnan(decibels)) return false;
    decibels_[static_cast<size_t>(i)] = decibels;
    gains_[static_cast<size_t>(i)] = decibelsToGain(decibels);
    return true;
}

bool AudioMixer::getFloat(const std::string& parameter, float& decibels) const {
    const int i = faderIndex(parameter);
    if (i < 0) return false;
    decibels = decibels_[static_cast<size_t>(i)];
    return true;
}

float AudioMixer::groupGain(const std::string& group) const {
    const int i = groupIndex(group);
    if (i < 0) return 0.0f;
    const float master = gains_[kMaster];
    // The master is not applied to itself: with master and Music both at 0.5, the master gives 0.5
    // and Music 0.25.
    return static_cast<size_t>(i) == kMaster ? master : master * gains_[static_cast<size_t>(i)];
}

AudioMixer& audioMixer(GameContext& runtime) { return runtime.shared<AudioMixer>(); }

}  // namespace cr
