#pragma once
// Level tools shared by every clip: peaks, RMS, DC removal, edge fades and peak normalisation.
#include <cstddef>
#include <vector>

#include "tools/synth/clip.h"

namespace cr::synth {

float dbToGain(float db);
float peakOf(const std::vector<float>& samples);
float rmsOf(const std::vector<float>& samples);

// Scales so that the loudest sample sits at `peakDb` dBFS (silence stays silence).
void normalisePeak(std::vector<float>& samples, float peakDb);
// Scales one layer to a chosen RMS, so layers of a sound mix in fixed proportions whatever their filters did.
void normaliseRms(std::vector<float>& samples, float rms);

// Subtracts each channel's mean. For loops: it keeps the loop exactly periodic, unlike a high-pass filter.
void removeMean(std::vector<float>& samples, int channels);

// Raised-cosine fades over the first / last `frames` frames of a mono buffer, so one-shots start and end at zero.
void fadeIn(std::vector<float>& samples, std::size_t frames);
void fadeOut(std::vector<float>& samples, std::size_t frames);

// Adds `source` into `target` from frame `offset` on, growing nothing: samples past the end are dropped.
void mixInto(std::vector<float>& target, const std::vector<float>& source, std::size_t offset, float gain);

std::size_t framesFor(double seconds, int sampleRate = kSampleRate);

// The common ending of a mono one-shot: high-pass away any DC, fade the edges to silence, set the peak.
Clip finishOneShot(std::vector<float> samples, float peakDb, double fadeOutSeconds);

}  // namespace cr::synth
