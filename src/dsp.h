#pragma once
// The sub-bass engine's per-sample building blocks: a two-channel whole-sample
// delay and two-channel biquads (cookbook coefficients, Direct Form I, single
// precision). They know nothing of the plug-in framework.
//
// Threads: none of them is safe to tune on one thread while another runs it;
// the plug-in hands retunes to the audio thread. The Process steps are
// noexcept, allocate nothing and take no lock. Only SetUpDelay allocates.

#include <cstddef>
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

// A second-order filter with separate left and right state. The terms of a
// step are combined strictly in the written order and each product is rounded
// on its own (the build turns off contraction into fused multiply-adds), so
// every build gives the same samples. a0, w0, alpha and cosw0 record the last
// tuning; the steps use a1, a2, b0, b1, b2.
template <BiquadKind Kind> class BiquadFilter2 {
public:
  // Sample rate (Hz), Q, cut-off (Hz). A running filter continues without a
  // click: when the poles move, the history is rewritten to carry the
  // filter's state over (see CarryOverState); unchanged poles keep it as is.
  void SetFilter(float sampleRate, float q, float frequency) noexcept;

  // SetFilter, then all history and output members zeroed.
  void ResetFilter(float sampleRate, float q, float frequency) noexcept {
    SetFilter(sampleRate, q, frequency);
    x1L = y1L = x2L = y2L = 0.f;
    x1R = y1R = x2R = y2R = 0.f;
    outL = outR = 0.f;
  }

  void Process2(float inL, float inR, float& oL, float& oR) noexcept {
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
  // old: a1, a2, b0, b1, b2 before the retune. Rewrites y1, y2 of both
  // channels so that, with the new coefficients, the filter goes on from the
  // state it had as an equivalent trapezoidal integrator pair. Repeated
  // retunes then cannot pump energy in.
  void CarryOverState(const float (&old)[5]) noexcept;
};

using HighpassFilter2 = BiquadFilter2<BiquadKind::kHighpass>;
using LowpassFilter2 = BiquadFilter2<BiquadKind::kLowpass>;

extern template class BiquadFilter2<BiquadKind::kHighpass>;
extern template class BiquadFilter2<BiquadKind::kLowpass>;
