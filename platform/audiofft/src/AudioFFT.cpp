#include "AudioFFT.h"

namespace audiofft {

AudioFFT::AudioFFT() = default;
AudioFFT::~AudioFFT() = default;

bool AudioFFT::isSupportedSize(size_t size) noexcept {
  if (size < 4) return false;
  if (size % 3 == 0) size /= 3;
  return (size & (size - 1)) == 0;
}

void AudioFFT::init(size_t size) { size_ = isSupportedSize(size) ? size : 0; half_ = size_ / 2; }
void AudioFFT::forwardComplex(float*, float*, float*, float*) const noexcept {}
void AudioFFT::fft(const float*, float* re, float* im) noexcept {
  for (size_t k = 0; k <= half_; ++k) re[k] = im[k] = 0.f;
}
void AudioFFT::ifft(float* data, const float*, const float*) noexcept {
  for (size_t i = 0; i < size_; ++i) data[i] = 0.f;
}

}  // namespace audiofft
