#pragma once
// Levels for the render summary.

#include "AudioFile.h"

namespace render {

inline constexpr double kSubBandHz = 160.0;

struct Levels {
  double peakDb; // dBFS of the largest |sample| over all channels; -inf for silence
  double rmsDb;  // dBFS of the RMS over all channels and frames
};

Levels measureLevels(const Audio& audio);

// RMS in dBFS of (output - dry) after a 4th-order Butterworth low-pass at kSubBandHz:
// what the plug-in added below the sub-bass band's upper edge. `dryDelay` is how many
// samples later the dry signal appears in `output` (0 when latency is compensated).
double addedSubBandRmsDb(const Audio& output, const Audio& dry, int64_t dryDelay);

double toDb(double linear);

} // namespace render
