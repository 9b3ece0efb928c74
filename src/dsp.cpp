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
  const float old[5] = {a1, a2, b0, b1, b2};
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
  if (a1 != old[0] || a2 != old[1])
    CarryOverState(old);
}

template <BiquadKind Kind> void BiquadFilter2<Kind>::CarryOverState(const float (&old)[5]) noexcept {
  const SvfModel from = MakeSvfModel(old[0], old[1], old[2], old[3], old[4]);
  const SvfModel to = MakeSvfModel(a1, a2, b0, b1, b2);
  if (!from.valid || !to.valid)
    return;
  auto carry = [&](float x1, float x2, float& y1, float& y2) {
    double s[2];
    if (!SvfStateFromHistory(from, x1, x2, y1, y2, s))
      return;
    // The new filter's next two outputs without further input, then the
    // output history that gives them in the direct form.
    const double s0b = to.c[0][0] * s[0] + to.c[0][1] * s[1] + to.e0 * x1;
    const double s0l = to.c[1][0] * s[0] + to.c[1][1] * s[1] + to.e1 * x1;
    const double s1b = to.c[0][0] * s0b + to.c[0][1] * s0l;
    const double s1l = to.c[1][0] * s0b + to.c[1][1] * s0l;
    const double out0 = to.oBand * s0b + to.oLow * s0l;
    const double out1 = to.oBand * s1b + to.oLow * s1l;
    const double v1 = out0;
    const double v2 = out1 + double(a1) * out0;
    const double newY1 = (double(b2) * x1 - v2) / double(a2);
    const double newY2 = (double(b1) * x1 + double(b2) * x2 - double(a1) * newY1 - v1) / double(a2);
    if (std::isfinite(newY1) && std::isfinite(newY2)) {
      y1 = static_cast<float>(newY1);
      y2 = static_cast<float>(newY2);
    }
  };
  carry(x1L, x2L, y1L, y2L);
  carry(x1R, x2R, y1R, y2R);
}

template class BiquadFilter2<BiquadKind::kHighpass>;
template class BiquadFilter2<BiquadKind::kLowpass>;
