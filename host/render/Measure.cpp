#include "Measure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render {

namespace {

// Low-pass biquad (bilinear transform), direct form I in double.
class Lowpass {
public:
  Lowpass(double sampleRate, double cutoffHz, double q) {
    const double w = 2.0 * M_PI * cutoffHz / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double cosw = std::cos(w);
    const double a0 = 1.0 + alpha;
    mB0 = (1.0 - cosw) / 2.0 / a0;
    mB1 = (1.0 - cosw) / a0;
    mB2 = mB0;
    mA1 = -2.0 * cosw / a0;
    mA2 = (1.0 - alpha) / a0;
  }
  double process(double x) {
    const double y = mB0 * x + mB1 * mX1 + mB2 * mX2 - mA1 * mY1 - mA2 * mY2;
    mX2 = mX1;
    mX1 = x;
    mY2 = mY1;
    mY1 = y;
    return y;
  }

private:
  double mB0, mB1, mB2, mA1, mA2;
  double mX1 = 0, mX2 = 0, mY1 = 0, mY2 = 0;
};

} // namespace

double toDb(double linear) {
  return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

Levels measureLevels(const Audio& audio) {
  double peak = 0.0, sumSquares = 0.0;
  int64_t count = 0;
  for (const auto& channel : audio.channels) {
    for (float x : channel) {
      peak = std::max(peak, static_cast<double>(std::fabs(x)));
      sumSquares += static_cast<double>(x) * x;
    }
    count += static_cast<int64_t>(channel.size());
  }
  const double rms = count > 0 ? std::sqrt(sumSquares / static_cast<double>(count)) : 0.0;
  return {toDb(peak), toDb(rms)};
}

double addedSubBandRmsDb(const Audio& output, const Audio& dry, int64_t dryDelay) {
  double sumSquares = 0.0;
  int64_t count = 0;
  for (int c = 0; c < output.numChannels(); ++c) {
    // a mono dry input fed both output channels
    const auto& dryChannel = dry.channels[std::min(c, dry.numChannels() - 1)];
    const auto& out = output.channels[c];
    Lowpass stage1(output.sampleRate, kSubBandHz, 0.5411961),
        stage2(output.sampleRate, kSubBandHz, 1.3065630);
    for (size_t i = 0; i < out.size(); ++i) {
      const int64_t d = static_cast<int64_t>(i) - dryDelay;
      const double dryValue =
          d >= 0 && d < static_cast<int64_t>(dryChannel.size()) ? dryChannel[static_cast<size_t>(d)] : 0.0;
      const double y = stage2.process(stage1.process(out[i] - dryValue));
      sumSquares += y * y;
    }
    count += static_cast<int64_t>(out.size());
  }
  return toDb(count > 0 ? std::sqrt(sumSquares / static_cast<double>(count)) : 0.0);
}

} // namespace render
