#include "dsp.h"

#include <algorithm>
#include <cmath>

void FIRDelayComp2::SetUpDelay(int n) {
  mDelayLength = n;
  mDelayPos = 0;
  mDelayBufL.assign(static_cast<size_t>(n), 0.f);
  mDelayBufR.assign(static_cast<size_t>(n), 0.f);
}

void FIRDelayComp2::ClearAudioBuffers() {
  const size_t n = static_cast<size_t>(std::max(mDelayLength, 0));
  std::fill_n(mDelayBufL.begin(), std::min(n, mDelayBufL.size()), 0.f);
  std::fill_n(mDelayBufR.begin(), std::min(n, mDelayBufR.size()), 0.f);
  mDelayPos = 0;
}

namespace {
// Around z = 1 a biquad polynomial p0 + p1 z^-1 + p2 z^-2 reads
// c0 + c1 u + c2 u^2 with u = z^-1 - 1, c0 = p0 + p1 + p2, c1 = p1 + 2 p2,
// c2 = p2. Evaluated that way the small values near DC keep their precision.
struct NearOne {
  double c0, c1, c2;
};

NearOne FromTaps(double p0, double p1, double p2) { return {p0 + p1 + p2, p1 + 2.0 * p2, p2}; }

// |P(e^{jw})|, with u = e^{-jw} - 1 = -2 sin^2(w/2) - j sin(w).
double Magnitude(const NearOne& p, double w) {
  const double h = std::sin(0.5 * w);
  const double ur = -2.0 * h * h, ui = -std::sin(w);
  const double u2r = ur * ur - ui * ui, u2i = 2.0 * ur * ui;
  return std::hypot(p.c0 + p.c1 * ur + p.c2 * u2r, p.c1 * ui + p.c2 * u2i);
}

// The exact design: the same cookbook formulas, with 1 - cos w0 taken as
// 2 sin^2(w0 / 2) so that a small w0 keeps its precision.
struct Design {
  NearOne num, den;
  double a1, a2, b0, b1, b2;
};

Design ExactDesign(bool lowpass, double w0, double q) {
  const double h = std::sin(0.5 * w0);
  const double oneMinusCos = 2.0 * h * h;
  const double alpha = std::sin(w0) / (q + q);
  const double a0 = 1.0 + alpha;
  Design d;
  d.a1 = -2.0 * (1.0 - oneMinusCos) / a0;
  d.a2 = (1.0 - alpha) / a0;
  d.den = {2.0 * oneMinusCos / a0, 2.0 * (oneMinusCos - alpha) / a0, d.a2};
  if (lowpass) {
    d.b0 = 0.5 * oneMinusCos / a0;
    d.b1 = oneMinusCos / a0;
    d.num = {2.0 * oneMinusCos / a0, 2.0 * oneMinusCos / a0, d.b0};
  } else {
    d.b0 = 0.5 * (2.0 - oneMinusCos) / a0;
    d.b1 = -(2.0 - oneMinusCos) / a0;
    d.num = {0.0, 0.0, d.b0};
  }
  d.b2 = d.b0;
  return d;
}

// Whether single-precision coefficients give the designed filter: stable,
// poles as far from DC as designed within a factor of two, and within half a
// decibel of the exact response at the cut-off, an octave above it and, for a
// low-pass, at DC. Float coefficients are exact in double, so their sums here
// carry no rounding.
bool SinglePrecisionHolds(bool lowpass, float a1, float a2, float b0, float b1, float b2, const Design& exact,
                          double w0) {
  const double fa1 = a1, fa2 = a2;
  if (!(std::fabs(fa2) < 1.0 && std::fabs(fa1) < 1.0 + fa2))
    return false;
  const NearOne num = FromTaps(b0, b1, b2);
  const NearOne fden = FromTaps(1.0, fa1, fa2);
  // The distance of the poles from DC: within a factor of two of the design.
  const double poleRatio = fden.c0 / exact.den.c0;
  if (!(poleRatio >= 0.5 && poleRatio <= 2.0))
    return false;
  constexpr double kToleranceDb = 0.5;
  auto deviationDb = [&](double w) {
    const double single = Magnitude(num, w) / Magnitude(fden, w);
    const double ideal = Magnitude(exact.num, w) / Magnitude(exact.den, w);
    return std::fabs(20.0 * std::log10(single / ideal));
  };
  if (lowpass &&
      !(std::fabs(20.0 * std::log10((num.c0 / fden.c0) / (exact.num.c0 / exact.den.c0))) <= kToleranceDb))
    return false;
  for (double ratio : {1.0, 2.0})
    if (!(deviationDb(ratio * w0) <= kToleranceDb))
      return false;
  return true;
}
} // namespace

template <BiquadKind Kind>
void BiquadFilter2<Kind>::SetFilter(float sampleRate, float q, float frequency) noexcept {
  // 6.28318 rather than 2 pi keeps the tuning of earlier releases.
  w0 = (frequency * 6.28318f) / sampleRate;
  const float s = std::sin(w0);
  const float c = std::cos(w0);
  cosw0 = c;
  alpha = s / (q + q);
  a0 = 1.f + alpha;
  a1 = (-2.f * c) / a0;
  a2 = (1.f - alpha) / a0;
  if constexpr (Kind == BiquadKind::kLowpass) {
    b0 = (0.5f * (1.f - c)) / a0;
    b1 = (1.f - c) / a0;
  } else {
    b0 = ((c + 1.f) * 0.5f) / a0;
    b1 = (-1.f - c) / a0;
  }
  b2 = b0;

  constexpr bool kLowpass = Kind == BiquadKind::kLowpass;
  const double wideW0 = (static_cast<double>(frequency) * static_cast<double>(6.28318f)) / sampleRate;
  const Design exact = ExactDesign(kLowpass, wideW0, q);
  // Above 192 kHz single precision has no margin left at these cut-offs.
  const bool wide =
      sampleRate > 192000.f || !SinglePrecisionHolds(kLowpass, a1, a2, b0, b1, b2, exact, wideW0);
  mA1 = exact.a1;
  mA2 = exact.a2;
  mB0 = exact.b0;
  mB1 = exact.b1;
  mB2 = exact.b2;
  SwitchPrecision(wide);
}

template <BiquadKind Kind> void BiquadFilter2<Kind>::SwitchPrecision(bool wide) noexcept {
  if (wide == mWide)
    return;
  double* h = mWideHistory;
  if (wide) {
    const float from[kWideHistory] = {x1L, y1L, x2L, y2L, x1R, y1R, x2R, y2R};
    for (int i = 0; i < kWideHistory; ++i)
      h[i] = from[i];
  } else {
    float* to[kWideHistory] = {&x1L, &y1L, &x2L, &y2L, &x1R, &y1R, &x2R, &y2R};
    for (int i = 0; i < kWideHistory; ++i)
      *to[i] = static_cast<float>(h[i]);
  }
  mWide = wide;
}

template class BiquadFilter2<BiquadKind::kHighpass>;
template class BiquadFilter2<BiquadKind::kLowpass>;
