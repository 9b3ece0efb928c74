/*
 * Level measurements kept as running sums, so audio can be fed in blocks of any size. LevelMeter
 * tracks the peak and sum of squares of finite samples and counts the rest; SubBandMeter filters
 * each channel's output-minus-dry difference through two cascaded low-pass stages and sums the
 * squared result across all channels. The whole-signal functions feed one meter with each channel
 * in turn and read it once at the end.
 */
#include "Measure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render {

namespace {

// Low-pass biquad coefficients (bilinear transform).
void designLowpass(double sampleRate, double cutoffHz, double q, double& b0, double& b1, double& b2,
                   double& a1, double& a2) {
  // The widely used audio-EQ cookbook low-pass, with every coefficient already divided by a0 so
  // process() needs no normalisation.
  const double w = 2.0 * M_PI * cutoffHz / sampleRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double cosw = std::cos(w);
  const double a0 = 1.0 + alpha;
  b0 = (1.0 - cosw) / 2.0 / a0;
  b1 = (1.0 - cosw) / a0;
  b2 = b0;
  a1 = -2.0 * cosw / a0;
  a2 = (1.0 - alpha) / a0;
}

} // namespace

double toDb(double linear) {
  // Zero or negative gives -inf instead of a log error; 0.5 gives about -6.02 dB.
  return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

void LevelMeter::add(const float* samples, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    const double x = samples[i];
    // Skipped samples are not counted in mCount, so the RMS covers finite samples only.
    if (!std::isfinite(x)) {
      ++mNonFinite;
      continue;
    }
    mPeak = std::max(mPeak, std::fabs(x));
    mSumSquares += x * x;
    ++mCount;
  }
}

Levels LevelMeter::levels() const {
  const double rms = mCount > 0 ? std::sqrt(mSumSquares / static_cast<double>(mCount)) : 0.0;
  return {toDb(mPeak), toDb(rms), mNonFinite};
}

double SubBandMeter::Biquad::process(double x) {
  // Direct form I; the state lives in the stage, so a block boundary does not reset the filter.
  const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

SubBandMeter::SubBandMeter(double sampleRate, int numChannels) {
  for (int c = 0; c < numChannels; ++c)
    for (double q : {0.5411961, 1.3065630}) {
      Biquad stage{};
      designLowpass(sampleRate, kSubBandHz, q, stage.b0, stage.b1, stage.b2, stage.a1, stage.a2);
      mStages.push_back(stage);
    }
}

void SubBandMeter::add(int channel, const float* output, const float* dry, int64_t count) {
  Biquad& first = mStages[static_cast<size_t>(2 * channel)];
  Biquad& second = mStages[static_cast<size_t>(2 * channel + 1)];
  for (int64_t i = 0; i < count; ++i) {
    double difference = static_cast<double>(output[i]) - dry[i];
    if (!std::isfinite(difference))
      difference = 0.0;
    const double y = second.process(first.process(difference));
    mSumSquares += y * y;
  }
  // The count runs over all channels, so rmsDb() is the RMS over every sample of every channel
  // together.
  mCount += count;
}

double SubBandMeter::rmsDb() const {
  return toDb(mCount > 0 ? std::sqrt(mSumSquares / static_cast<double>(mCount)) : 0.0);
}

Levels measureLevels(const Audio& audio) {
  LevelMeter meter;
  for (const auto& channel : audio.channels)
    meter.add(channel.data(), static_cast<int64_t>(channel.size()));
  return meter.levels();
}

double addedSubBandRmsDb(const Audio& output, const Audio& dry, int64_t dryDelay) {
  SubBandMeter meter(output.sampleRate, output.numChannels());
  for (int c = 0; c < output.numChannels(); ++c) {
    // The dry index clamps to the last dry channel, so a mono dry is compared with each output
    // channel.
    const auto& dryChannel = dry.channels[static_cast<size_t>(std::min(c, dry.numChannels() - 1))];
    const auto& out = output.channels[static_cast<size_t>(c)];
    std::vector<float> aligned(out.size(), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
      // With dryDelay 64, output sample 64 is compared with dry sample 0; the first 64 output
      // samples are compared with silence.
      const int64_t d = static_cast<int64_t>(i) - dryDelay;
      if (d >= 0 && d < static_cast<int64_t>(dryChannel.size()))
        aligned[i] = dryChannel[static_cast<size_t>(d)];
    }
    meter.add(c, out.data(), aligned.data(), static_cast<int64_t>(out.size()));
  }
  return meter.rmsDb();
}

} // namespace render
