#pragma once
// Levels for the render summary, measured block by block as the audio streams past.

#include <cstdint>
#include <vector>

#include "AudioFile.h"

namespace render {

inline constexpr double kSubBandHz = 160.0;

struct Levels {
  double peakDb;     // dBFS of the largest finite |sample| over all channels; -inf for silence
  double rmsDb;      // dBFS of the RMS of the finite samples over all channels and frames
  int64_t nonFinite; // samples that are NaN or infinite, left out of peak and RMS
};

class LevelMeter {
public:
  void add(const float* samples, int64_t count);
  Levels levels() const;

private:
  double mPeak = 0.0, mSumSquares = 0.0;
  int64_t mCount = 0, mNonFinite = 0;
};

// RMS in dBFS of (output - dry) after a 4th-order Butterworth low-pass at kSubBandHz:
// what the plug-in added below the sub-bass band's upper edge. A difference that is
// not finite counts as 0, so one bad sample cannot hide the rest.
class SubBandMeter {
public:
  SubBandMeter(double sampleRate, int numChannels);
  void add(int channel, const float* output, const float* dry, int64_t count);
  double rmsDb() const;

private:
  struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double process(double x);
  };
  std::vector<Biquad> mStages; // two per channel
  double mSumSquares = 0.0;
  int64_t mCount = 0;
};

Levels measureLevels(const Audio& audio);

// SubBandMeter over whole signals; `dryDelay` is how many samples later the dry signal
// appears in `output` (0 when latency is compensated). A mono dry feeds every channel.
double addedSubBandRmsDb(const Audio& output, const Audio& dry, int64_t dryDelay);

double toDb(double linear);

} // namespace render
