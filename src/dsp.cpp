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

// A retune hands the filter's state over as the state of the equivalent
// trapezoidal state-variable filter (band and low integrators), not as the
// last two outputs. Keeping the outputs, as the plain direct form does, lets
// a run of retunes between stable settings grow without bound (a low cut-off
// switched back and forth every few hundred samples at 88.2 kHz reaches the
// float range within seconds); the integrator state shrinks at every step
// whatever the setting, so it cannot.
struct SvfModel {
  double c[2][2] = {};                // one step of the integrators without input
  double cInv[2][2] = {};             // and back
  double e0 = 0, e1 = 0;              // gain of x[n-1] + x[n] into the integrators
  double oBand = 0, oLow = 0, oX = 0; // output = oBand band + oLow low + oX x
  bool valid = false;
};

// The trapezoidal integrator pair with the poles of a1, a2 and the output
// mix that gives exactly the filter's numerator b0, b1, b2.
SvfModel MakeSvfModel(double a1, double a2, double b0, double b1, double b2) {
  SvfModel m;
  const double p = 1.0 - a1 + a2;
  // At high rates single precision can put a low cut-off's poles on z = 1 or
  // just past it; they are carried as very slow poles, so the hand-over stays
  // defined whatever the coefficients.
  const double g2 = std::max(1.0 + a1 + a2, 1e-9) / p;
  if (!(p > 0.0 && a2 > 0.0 && std::isfinite(g2)))
    return m;
  const double g = std::sqrt(g2);
  const double gk = 2.0 * (1.0 - a2) / p;
  const double d = 1.0 + gk + g2, dm = 1.0 - gk + g2;
  if (!(gk > 0.0 && dm > 0.0))
    return m;
  m.c[0][0] = (1.0 - gk - g2) / d;
  m.c[0][1] = -2.0 * g / d;
  m.c[1][0] = 2.0 * g / d;
  m.c[1][1] = (1.0 + gk - g2) / d;
  m.cInv[0][0] = (1.0 + gk - g2) / dm;
  m.cInv[0][1] = 2.0 * g / dm;
  m.cInv[1][0] = -2.0 * g / dm;
  m.cInv[1][1] = (1.0 - gk - g2) / dm;
  m.e0 = g / d;
  m.e1 = g2 / d;
  // Numerator of the realisation: u0 + (u0 + u1) z^-1 + u1 z^-2 + oX A(z),
  // with u0 = o.e and u1 = o.f, f = adj(C) e.
  m.oX = (b0 + b2 - b1) / p;
  const double u0 = b0 - m.oX;
  const double u1 = b2 - m.oX * a2;
  const double f0 = -m.c[1][1] * m.e0 + m.c[0][1] * m.e1;
  const double f1 = m.c[1][0] * m.e0 - m.c[0][0] * m.e1;
  const double det = m.e0 * f1 - m.e1 * f0;
  if (!(std::fabs(det) > 0.0))
    return m;
  m.oBand = (u0 * f1 - m.e1 * u1) / det;
  m.oLow = (m.e0 * u1 - f0 * u0) / det;
  m.valid = std::isfinite(m.oBand) && std::isfinite(m.oLow) && std::isfinite(m.oX);
  return m;
}

// The integrators after sample n-1, from the last two inputs and outputs.
bool SvfStateFromHistory(const SvfModel& m, double x1, double x2, double y1, double y2, double s[2]) {
  // y1 = o.s + oX x1;  y2 = (o C^-1).(s - e (x1 + x2)) + oX x2
  const double r10 = m.oBand * m.cInv[0][0] + m.oLow * m.cInv[1][0];
  const double r11 = m.oBand * m.cInv[0][1] + m.oLow * m.cInv[1][1];
  const double rhs0 = y1 - m.oX * x1;
  const double rhs1 = y2 - m.oX * x2 + (r10 * m.e0 + r11 * m.e1) * (x1 + x2);
  const double det = m.oBand * r11 - m.oLow * r10;
  if (!(std::fabs(det) > 0.0))
    return false;
  s[0] = (rhs0 * r11 - m.oLow * rhs1) / det;
  s[1] = (m.oBand * rhs1 - r10 * rhs0) / det;
  return std::isfinite(s[0]) && std::isfinite(s[1]);
}
} // namespace

template <BiquadKind Kind>
void BiquadFilter2<Kind>::SetFilter(float sampleRate, float q, float frequency) noexcept {
  // The coefficients in use before the retune, in whichever precision runs.
  const Coefficients old = ActiveCoefficients();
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

  const Coefficients now = ActiveCoefficients();
  if (now.a1 != old.a1 || now.a2 != old.a2)
    CarryOverState(old, now);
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

template <BiquadKind Kind>
void BiquadFilter2<Kind>::CarryOverState(const Coefficients& old, const Coefficients& now) noexcept {
  const SvfModel from = MakeSvfModel(old.a1, old.a2, old.b0, old.b1, old.b2);
  const SvfModel to = MakeSvfModel(now.a1, now.a2, now.b0, now.b1, now.b2);
  if (!from.valid || !to.valid)
    return;
  // Rewrites the output history (y1, y2) of one channel; false leaves it.
  auto carry = [&](double x1, double x2, double y1, double y2, double& newY1, double& newY2) {
    double s[2];
    if (!SvfStateFromHistory(from, x1, x2, y1, y2, s))
      return false;
    // The new filter's next two outputs without further input, then the
    // output history that gives them in the direct form.
    const double s0b = to.c[0][0] * s[0] + to.c[0][1] * s[1] + to.e0 * x1;
    const double s0l = to.c[1][0] * s[0] + to.c[1][1] * s[1] + to.e1 * x1;
    const double s1b = to.c[0][0] * s0b + to.c[0][1] * s0l;
    const double s1l = to.c[1][0] * s0b + to.c[1][1] * s0l;
    const double out0 = to.oBand * s0b + to.oLow * s0l;
    const double out1 = to.oBand * s1b + to.oLow * s1l;
    const double v1 = out0;
    const double v2 = out1 + now.a1 * out0;
    newY1 = (now.b2 * x1 - v2) / now.a2;
    newY2 = (now.b1 * x1 + now.b2 * x2 - now.a1 * newY1 - v1) / now.a2;
    return std::isfinite(newY1) && std::isfinite(newY2);
  };
  double newY1, newY2;
  if (mWide) {
    double* h = mWideHistory;
    for (const int c : {int(kX1L), int(kX1R)}) {
      if (carry(h[c + kX1L], h[c + kX2L], h[c + kY1L], h[c + kY2L], newY1, newY2)) {
        h[c + kY1L] = newY1;
        h[c + kY2L] = newY2;
      }
    }
    return;
  }
  if (carry(x1L, x2L, y1L, y2L, newY1, newY2)) {
    y1L = static_cast<float>(newY1);
    y2L = static_cast<float>(newY2);
  }
  if (carry(x1R, x2R, y1R, y2R, newY1, newY2)) {
    y1R = static_cast<float>(newY1);
    y2R = static_cast<float>(newY2);
  }
}

template class BiquadFilter2<BiquadKind::kHighpass>;
template class BiquadFilter2<BiquadKind::kLowpass>;
