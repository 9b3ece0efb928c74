#pragma once
// The signal both the Windows AAX host and the native VST3 reference render:
// a bass line and a kick-like tone, different on the two sides, in float.
// Made with basic arithmetic only, so the two C libraries give the same bits.

#include <vector>

namespace aaxtest {
// sin(2 pi x) from a polynomial on the reduced argument.
inline double SinTurns(double x) {
  x -= static_cast<double>(static_cast<long long>(x));
  if (x < 0)
    x += 1.0;
  // Fold into [-1/4, 1/4] turns, where the series converges fast.
  double sign = 1.0;
  if (x > 0.5) {
    x -= 0.5;
    sign = -1.0;
  }
  if (x > 0.25)
    x = 0.5 - x;
  const double a = 2 * 3.14159265358979323846 * x;
  const double a2 = a * a;
  double term = a, sum = a;
  for (int k = 1; k < 12; ++k) {
    term *= -a2 / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sign * sum;
}

constexpr double kSignalRate = 44100.0;
constexpr int kSignalFrames = 3 * 44100;
constexpr int kSignalBlock = 512;

inline std::vector<float> SignalChannel(int channel) {
  std::vector<float> x(kSignalFrames);
  const int beatFrames = static_cast<int>(kSignalRate / 2);
  double decay = 1.0;
  for (int i = 0; i < kSignalFrames; ++i) {
    const double t = i / kSignalRate;
    const double bass = (channel == 0 ? 0.4 : 0.3) * SinTurns((channel == 0 ? 82.41 : 110.0) * t);
    const int beat = i % beatFrames;
    decay = beat == 0 ? 1.0 : decay * 0.99972794; // e^(-12 t)
    const double kick = 0.5 * decay * SinTurns(60.0 * beat / kSignalRate);
    x[i] = static_cast<float>(bass + kick);
  }
  return x;
}
} // namespace aaxtest
