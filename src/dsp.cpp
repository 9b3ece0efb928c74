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
}

template class BiquadFilter2<BiquadKind::kHighpass>;
template class BiquadFilter2<BiquadKind::kLowpass>;
