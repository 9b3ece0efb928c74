/*
 * Measures test signals: the amplitude or level of one frequency, RMS, the energy centre in time,
 * and how much energy or how strong a line lies away from given tones. The windowed measurements
 * share one path: BlackmanHarris builds the window, Dtft evaluates the windowed spectrum at any
 * frequency, and FitTone, RestDb and OtherLineDb sample Dtft on grids of the bin width rate / len.
 * FitTone refines the strongest tone with a golden-section search, and OtherLineDb uses it to find
 * its reference level.
 */
#include "signal_measure.h"

#include <algorithm>

namespace measure {

// The phase uses the absolute index i, so the phase is counted from x[0]. The magnitude is the
// same either way. A sine of amplitude A over whole cycles gives a sum of magnitude A * N / 2, so
// the result is A.
double AmplitudeAt(const std::vector<double>& x, size_t from, size_t to, double rate, double hz) {
  double re = 0, im = 0;
  for (size_t i = from; i < to; ++i) {
    const double ph = 2.0 * kPi * hz * static_cast<double>(i) / rate;
    re += x[i] * std::cos(ph);
    im += x[i] * std::sin(ph);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(to - from);
}

// Goertzel recursion: after the loop, power equals the squared DFT magnitude at hz. A sine of
// amplitude 1 gives n * n / 4, so it reads 0 dB, and amplitude 0.5 reads about -6 dB. The 1e-30
// floor keeps log10 finite on silence.
double ToneDb(const std::vector<float>& x, size_t begin, size_t end, double hz, double rate) {
  const double w = 2 * kPi * hz / rate, coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = begin; i < end; ++i) {
    const double s0 = x[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  const double n = static_cast<double>(end - begin);
  return 10 * std::log10(std::max(power, 1e-30) / (n * n / 4));
}

double Rms(const std::vector<double>& x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i)
    sum += x[i] * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Energy-weighted mean index, for example {0, 1, 1} gives (1 + 2) / 2 = 1.5. An all-zero or empty
// signal returns 0.
double EnergyCentroid(const std::vector<double>& x) {
  double num = 0, den = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    num += static_cast<double>(i) * x[i] * x[i];
    den += x[i] * x[i];
  }
  return den > 0 ? num / den : 0.0;
}

std::vector<double> BlackmanHarris(int len) {
  std::vector<double> w(static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) {
    // Sampling at i + 0.5 makes the window symmetric without zero end points.
    const double a = 2 * kPi * (i + 0.5) / len;
    w[size_t(i)] = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
  }
  return w;
}

// Rotates one phasor by e^(-j step) per sample instead of calling cos and sin for each sample.
std::complex<double> Dtft(const float* x, const std::vector<double>& w, double hz, double rate) {
  const double step = 2 * kPi * hz / rate;
  const std::complex<double> rot(std::cos(step), -std::sin(step));
  std::complex<double> ph(1, 0), sum(0, 0);
  for (size_t i = 0; i < w.size(); ++i) {
    sum += double(x[i]) * w[i] * ph;
    ph *= rot;
    // Renormalise now and then: the rotating phasor drifts off the unit circle.
    if ((i & 255) == 255)
      ph /= std::abs(ph);
  }
  return sum;
}

Tone FitTone(const float* x, int len, double loHz, double hiHz, double rate) {
  const auto w = BlackmanHarris(len);
  double wsum = 0;
  for (double v : w)
    wsum += v;
  const double bin = rate / len;
  auto mag = [&](double f) { return std::abs(Dtft(x, w, f, rate)); };
  double best = loHz, bestMag = -1;
  // Coarse scan in quarter-bin steps, keeping the first maximum.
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
  // Each step keeps one old evaluation and computes one new one. Over 50 steps the interval
  // shrinks by 0.618^50, about 3e-11 of a bin, provided the magnitude has a single peak within the
  // half bin around best.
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
  // A windowed sine of amplitude A peaks at A * wsum / 2, so this recovers A.
  t.amplitude = 2 * mag(t.freqHz) / wsum;
  return t;
}

// A ratio of 2 gives 1200 and a ratio of 1 gives 0.
double Cents(double measured, double expected) { return 1200 * std::log2(measured / expected); }

double RestDb(const float* x, int len, const std::vector<double>& tones, double loHz, double hiHz,
              double rate) {
  const auto w = BlackmanHarris(len);
  const double bin = rate / len;
  double rest = 0;
  // Sums energy only at whole multiples of bin.
  for (int k = int(std::ceil(loHz / bin)); k * bin <= hiHz; ++k) {
    bool near = false;
    for (double t : tones)
      near = near || std::fabs(k * bin - t) <= 5 * bin;
    if (!near)
      rest += std::norm(Dtft(x, w, k * bin, rate));
  }
  double weakest = -1;
  for (double t : tones) {
    double e = 0;
    const int k0 = int(std::lround(t / bin));
    for (int k = k0 - 4; k <= k0 + 4; ++k)
      e += std::norm(Dtft(x, w, k * bin, rate));
    if (weakest < 0 || e < weakest)
      weakest = e;
  }
  // 10 * log10 because both sides are energies. The 1e-300 lets a zero rest give a finite, very
  // low value.
  return 10 * std::log10((rest + 1e-300) / weakest);
}

double OtherLineDb(const float* x, int len, const std::vector<double>& tones, double loHz, double hiHz,
                   double rate) {
  const auto w = BlackmanHarris(len);
  const double bin = rate / len;
  double strongest = 0;
  // The reference is each tone's peak magnitude at its fitted frequency within one bin.
  for (double t : tones)
    strongest =
        std::max(strongest, std::abs(Dtft(x, w, FitTone(x, len, t - bin, t + bin, rate).freqHz, rate)));
  // Local maxima on a half-bin grid: a line between grid points reads at
  // most 0.2 dB low under this window.
  std::vector<double> level;
  for (double hz = loHz; hz <= hiHz; hz += 0.5 * bin)
    level.push_back(std::abs(Dtft(x, w, hz, rate)));
  double worst = 0;
  // Only interior grid points can count as maxima, and equal neighbours still count.
  for (size_t i = 1; i + 1 < level.size(); ++i) {
    const double hz = loHz + 0.5 * bin * double(i);
    bool near = false;
    for (double t : tones)
      near = near || std::fabs(hz - t) <= 5 * bin;
    if (!near && level[i] >= level[i - 1] && level[i] >= level[i + 1])
      worst = std::max(worst, level[i]);
  }
  // 20 * log10 because these are magnitudes, not energies.
  return 20 * std::log10((worst + 1e-300) / strongest);
}

} // namespace measure
