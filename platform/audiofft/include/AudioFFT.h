#pragma once
// Real-input FFT for the pitch shifter and the spectrum display.
//
// Forward (unnormalised): X[k] = sum_n x[n] e^{-2 pi i k n / N}, k = 0..N/2.
// Inverse includes the 1/N: ifft(fft(x)) == x.
// Sizes: N = 2^a or 3 * 2^a, N >= 4 (every power of two from 512 to 32768,
// and 3072, 6144, 12288 among others).
//
// init() allocates (not real-time safe; it recomputes nothing when the size
// is unchanged). fft() and ifft() allocate nothing and take no lock; one
// object must not run two transforms at the same time.

#include <cstddef>
#include <vector>

namespace audiofft {

class AudioFFT {
public:
  AudioFFT();
  ~AudioFFT();
  AudioFFT(const AudioFFT&) = delete;
  AudioFFT& operator=(const AudioFFT&) = delete;

  // Prepares for `size` real samples. Sizes that are not 2^a or 3 * 2^a
  // (a >= 1) leave the object unprepared (size() == 0).
  void init(size_t size);
  size_t size() const noexcept { return size_; }

  // data: size() real samples; re, im: size()/2 + 1 values each.
  void fft(const float* data, float* re, float* im) noexcept;
  // re, im: size()/2 + 1 values (im[0] and im[size()/2] are ignored);
  // data: size() real samples, scaled by 1/size().
  void ifft(float* data, const float* re, const float* im) noexcept;

  static bool isSupportedSize(size_t size) noexcept;

private:
  struct Stage {
    int radix;
    int n;      // sub-transform length at this stage
    int stride; // product of earlier radices
    size_t twiddleOffset;
  };
  void forwardComplex(float* re, float* im, float* workRe, float* workIm) const noexcept;

  size_t size_ = 0;
  size_t half_ = 0; // complex length N/2
  std::vector<Stage> stages_;
  std::vector<float> twRe_, twIm_;       // per-stage twiddles
  std::vector<float> splitRe_, splitIm_; // real-split twiddles e^{-2 pi i k / N}
  std::vector<float> bufRe_, bufIm_, workRe_, workIm_;
};

} // namespace audiofft
