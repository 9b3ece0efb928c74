#pragma once
// Measurements on signals for the pitch-shifter tests: precise frequency and
// level of a tone (windowed DTFT maximised over frequency) and the energy of
// everything else in a band.

#include <cmath>
#include <complex>
#include <vector>

namespace measure {

constexpr double kPi = 3.14159265358979323846;

// Four-term Blackman-Harris: side lobes below -92 dB, main lobe +-4 bins.
inline std::vector<double> blackmanHarris(int len) {
  std::vector<double> w(static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) {
    const double a = 2 * kPi * (i + 0.5) / len;
    w[size_t(i)] = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
  }
  return w;
}

inline std::complex<double> dtft(const float* x, const std::vector<double>& w, double freqHz, double rate) {
  const double step = 2 * kPi * freqHz / rate;
  const std::complex<double> rot(std::cos(step), -std::sin(step));
  std::complex<double> ph(1, 0), sum(0, 0);
  for (size_t i = 0; i < w.size(); ++i) {
    sum += double(x[i]) * w[i] * ph;
    ph *= rot;
    if ((i & 255) == 255)
      ph /= std::abs(ph);
  }
  return sum;
}

struct Tone {
  double freqHz = 0;
  double amplitude = 0;
};

// The strongest tone within [loHz, hiHz] of x[0, len).
inline Tone fitTone(const float* x, int len, double loHz, double hiHz, double rate) {
  const auto w = blackmanHarris(len);
  double wsum = 0;
  for (double v : w)
    wsum += v;
  const double bin = rate / len;
  auto mag = [&](double f) { return std::abs(dtft(x, w, f, rate)); };
  double best = loHz, bestMag = -1;
  for (double f = loHz; f <= hiHz; f += 0.25 * bin) {
    const double m = mag(f);
    if (m > bestMag) {
      bestMag = m;
      best = f;
    }
  }
  // Golden-section search inside the main lobe.
  double a = best - 0.5 * bin, b = best + 0.5 * bin;
  const double g = 0.5 * (std::sqrt(5.0) - 1);
  double c = b - g * (b - a), d = a + g * (b - a);
  double mc = mag(c), md = mag(d);
  for (int it = 0; it < 50; ++it) {
    if (mc > md) {
      b = d;
      d = c;
      md = mc;
      c = b - g * (b - a);
      mc = mag(c);
    } else {
      a = c;
      c = d;
      mc = md;
      d = a + g * (b - a);
      md = mag(d);
    }
  }
  Tone t;
  t.freqHz = 0.5 * (a + b);
  t.amplitude = 2 * mag(t.freqHz) / wsum;
  return t;
}

inline double cents(double measured, double expected) { return 1200 * std::log2(measured / expected); }

// Energy in [loHz, hiHz] outside +-5 bins of every tone in `tones`, relative
// to the energy within +-4 bins of the weakest tone, in dB.
inline double restDb(const float* x, int len, const std::vector<double>& tones, double loHz, double hiHz,
                     double rate) {
  const auto w = blackmanHarris(len);
  const double bin = rate / len;
  double rest = 0;
  for (int k = int(std::ceil(loHz / bin)); k * bin <= hiHz; ++k) {
    bool near = false;
    for (double t : tones)
      near = near || std::fabs(k * bin - t) <= 5 * bin;
    if (!near)
      rest += std::norm(dtft(x, w, k * bin, rate));
  }
  double weakest = -1;
  for (double t : tones) {
    double e = 0;
    const int k0 = int(std::lround(t / bin));
    for (int k = k0 - 4; k <= k0 + 4; ++k)
      e += std::norm(dtft(x, w, k * bin, rate));
    if (weakest < 0 || e < weakest)
      weakest = e;
  }
  return 10 * std::log10((rest + 1e-300) / weakest);
}

} // namespace measure
