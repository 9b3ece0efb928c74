#pragma once
// The sub-bass engine's per-sample building blocks: a two-channel whole-sample
// delay and two-channel biquads (cookbook coefficients, Direct Form I, single
// precision). They know nothing of the plug-in framework.
//
// Threads: none of them is safe to tune on one thread while another runs it;
// the plug-in hands retunes to the audio thread. The Process steps are
// noexcept, allocate nothing and take no lock. Only SetUpDelay allocates.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Despite the name there are no taps: each channel is a plain circular buffer,
// read before it is written, so the output is the input mDelayLength steps ago.
class FIRDelayComp2 {
public:
  // n >= 1: resizes both lines to n samples, zeroes them, position 0.
  void SetUpDelay(int n);
  // Zeroes the lines in use and rewinds; the length is kept.
  void ClearAudioBuffers();

  void Process2(float inL, float inR, float& outL, float& outR) noexcept {
    outL = mDelayBufL[static_cast<std::size_t>(mDelayPos)];
    outR = mDelayBufR[static_cast<std::size_t>(mDelayPos)];
    mDelayBufL[static_cast<std::size_t>(mDelayPos)] = inL;
    mDelayBufR[static_cast<std::size_t>(mDelayPos)] = inR;
    if (++mDelayPos >= mDelayLength)
      mDelayPos = 0;
  }

  void Process1(float in, float& out) noexcept {
    out = mDelayBufL[static_cast<std::size_t>(mDelayPos)];
    mDelayBufL[static_cast<std::size_t>(mDelayPos)] = in;
    if (++mDelayPos >= mDelayLength)
      mDelayPos = 0;
  }

  std::vector<float> mDelayBufL;
  std::vector<float> mDelayBufR;
  int mDelayLength = 10;
  int mDelayPos = 0;
};

enum class BiquadKind { kHighpass, kLowpass };

// Non-zero top bit exactly when x is infinite or NaN: an exponent of all ones
// carries into it. Bit tests are cheap, combine with | into one branch, and
// hold whatever the floating-point options of the build.
inline std::uint32_t NonFiniteBit(float x) noexcept {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return ((bits & 0x7f800000u) + 0x00800000u) & 0x80000000u;
}

// True when x is neither infinite nor NaN.
inline bool IsFiniteSample(float x) noexcept { return NonFiniteBit(x) == 0; }

inline bool AllFinite(float a, float b) noexcept { return (NonFiniteBit(a) | NonFiniteBit(b)) == 0; }

inline bool AllFinite(float a, float b, float c, float d) noexcept {
  return (NonFiniteBit(a) | NonFiniteBit(b) | NonFiniteBit(c) | NonFiniteBit(d)) == 0;
}

// A second-order filter with separate left and right state. The terms of a
// step are combined strictly in the written order and each product is rounded
// on its own (the build turns off contraction into fused multiply-adds), so
// every build gives the same samples. a0, w0, alpha and cosw0 record the last
// tuning; the steps use a1, a2, b0, b1, b2.
//
// When the cut-off is small against the rate, single-precision coefficients
// no longer describe the filter (cos w0 rounds towards 1, poles reach the unit
// circle). SetFilter checks the single-precision design against the exact one
// and, where it strays, runs the filter in double precision instead; every
// other tuning keeps the single-precision arithmetic bit for bit.
template <BiquadKind Kind> class BiquadFilter2 {
public:
  // Sample rate (Hz), Q, cut-off (Hz). A running filter continues without a
  // click: when the poles move, the history is rewritten to carry the
  // filter's state over (see CarryOverState); unchanged poles keep it as is.
  void SetFilter(float sampleRate, float q, float frequency) noexcept;

  // SetFilter, then all history and output members zeroed.
  void ResetFilter(float sampleRate, float q, float frequency) noexcept {
    SetFilter(sampleRate, q, frequency);
    ClearHistory();
  }

  // Back to silence, coefficients kept.
  void ClearHistory() noexcept {
    x1L = y1L = x2L = y2L = 0.f;
    x1R = y1R = x2R = y2R = 0.f;
    outL = outR = 0.f;
    for (double& h : mWideHistory)
      h = 0.0;
  }

  // False once the history holds a value that is not finite.
  bool HistoryIsFinite() const noexcept {
    if (mWide) {
      for (double h : mWideHistory)
        if (!std::isfinite(h))
          return false;
      return true;
    }
    return IsFiniteSample(x1L) && IsFiniteSample(y1L) && IsFiniteSample(x2L) && IsFiniteSample(y2L) &&
           IsFiniteSample(x1R) && IsFiniteSample(y1R) && IsFiniteSample(x2R) && IsFiniteSample(y2R);
  }

  // True while the filter runs in double precision (see above).
  bool IsWide() const noexcept { return mWide; }

  void Process2(float inL, float inR, float& oL, float& oR) noexcept {
    if (mWide) {
      Process2Wide(inL, inR, oL, oR);
      return;
    }
    Process2Single(inL, inR, oL, oR);
  }

  // Process2 for a caller that knows the filter runs in single precision
  // (!IsWide()), without the test.
  void Process2Single(float inL, float inR, float& oL, float& oR) noexcept {
    const float yL = ((((b0 * inL + b1 * x1L) + b2 * x2L) - a1 * y1L) - a2 * y2L);
    x2L = x1L;
    x1L = inL;
    y2L = y1L;
    y1L = yL;
    outL = yL;
    const float yR = ((((b0 * inR + b1 * x1R) + b2 * x2R) - a1 * y1R) - a2 * y2R);
    x2R = x1R;
    x1R = inR;
    y2R = y1R;
    y1R = yR;
    outR = yR;
    oL = yL;
    oR = yR;
  }

  void Process(float in, float& out) noexcept {
    if (mWide) {
      float unusedR;
      Process2Wide(in, 0.f, out, unusedR);
      return;
    }
    const float y = ((((b0 * in + b1 * x1L) + b2 * x2L) - a1 * y1L) - a2 * y2L);
    x2L = x1L;
    x1L = in;
    y2L = y1L;
    y1L = y;
    outL = y;
    out = y;
  }

  float a0 = 0.f, a1 = 0.f, a2 = 0.f, b0 = 0.f, b1 = 0.f, b2 = 0.f;
  float w0 = 0.f, alpha = 0.f, cosw0 = 0.f;
  float x1L = 0.f, y1L = 0.f, x2L = 0.f, y2L = 0.f;
  float x1R = 0.f, y1R = 0.f, x2R = 0.f, y2R = 0.f;
  float outL = 0.f, outR = 0.f;

private:
  // Double-precision coefficients and history, used while mWide is set. The
  // history is indexed like the float members: x1L, y1L, x2L, y2L, x1R, ...
  enum { kX1L, kY1L, kX2L, kY2L, kX1R, kY1R, kX2R, kY2R, kWideHistory };

  void Process2Wide(float inL, float inR, float& oL, float& oR) noexcept {
    double* h = mWideHistory;
    const double xL = inL;
    const double yL = ((((mB0 * xL + mB1 * h[kX1L]) + mB2 * h[kX2L]) - mA1 * h[kY1L]) - mA2 * h[kY2L]);
    h[kX2L] = h[kX1L];
    h[kX1L] = xL;
    h[kY2L] = h[kY1L];
    h[kY1L] = yL;
    const double xR = inR;
    const double yR = ((((mB0 * xR + mB1 * h[kX1R]) + mB2 * h[kX2R]) - mA1 * h[kY1R]) - mA2 * h[kY2R]);
    h[kX2R] = h[kX1R];
    h[kX1R] = xR;
    h[kY2R] = h[kY1R];
    h[kY1R] = yR;
    outL = static_cast<float>(yL);
    outR = static_cast<float>(yR);
    oL = outL;
    oR = outR;
  }

  // Moves the history between the two precisions when the mode changes.
  void SwitchPrecision(bool wide) noexcept;

  bool mWide = false;
  double mA1 = 0.0, mA2 = 0.0, mB0 = 0.0, mB1 = 0.0, mB2 = 0.0;
  double mWideHistory[kWideHistory] = {};

  struct Coefficients {
    double a1, a2, b0, b1, b2;
  };
  // The coefficients the steps use now: the double ones while wide.
  Coefficients ActiveCoefficients() const noexcept {
    if (mWide)
      return {mA1, mA2, mB0, mB1, mB2};
    return {a1, a2, b0, b1, b2};
  }
  // old: the coefficients before the retune. Rewrites the output history of
  // both channels so that, with the new coefficients, the filter goes on from
  // the state it had as an equivalent trapezoidal integrator pair. Repeated
  // retunes then cannot pump energy in.
  void CarryOverState(const Coefficients& old, const Coefficients& now) noexcept;
};

using HighpassFilter2 = BiquadFilter2<BiquadKind::kHighpass>;
using LowpassFilter2 = BiquadFilter2<BiquadKind::kLowpass>;

extern template class BiquadFilter2<BiquadKind::kHighpass>;
extern template class BiquadFilter2<BiquadKind::kLowpass>;
