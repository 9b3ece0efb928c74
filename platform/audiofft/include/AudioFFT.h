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

#include "SimdPath.h"

#include <cstddef>
#include <vector>

namespace audiofft {

namespace detail {

// Tables and buffers of one transform size.
struct Plan {
  struct Stage {
    int radix;
    int n;      // sub-transform length at this stage
    int stride; // product of earlier radices
    size_t twiddleOffset;
  };
  size_t size = 0;
  size_t half = 0; // complex length N/2
  std::vector<Stage> stages;
  std::vector<float> twRe, twIm;       // per-stage twiddles
  std::vector<float> splitRe, splitIm; // real-split twiddles e^{-2 pi i k / N}
  std::vector<float> bufRe, bufIm, workRe, workIm;
};

} // namespace detail

class AudioFFT {
public:
  AudioFFT();
  ~AudioFFT();
  AudioFFT(const AudioFFT&) = delete;
  AudioFFT& operator=(const AudioFFT&) = delete;

  // Prepares for `size` real samples. Sizes that are not 2^a or 3 * 2^a
  // (a >= 1) leave the object unprepared (size() == 0).
  void init(size_t size);
  size_t size() const noexcept { return plan_.size; }

  // data: size() real samples; re, im: size()/2 + 1 values each.
  void fft(const float* data, float* re, float* im) noexcept;
  // re, im: size()/2 + 1 values (im[0] and im[size()/2] are ignored);
  // data: size() real samples, scaled by 1/size().
  void ifft(float* data, const float* re, const float* im) noexcept;

  static bool isSupportedSize(size_t size) noexcept;

  // The build of the loops in use: the fastest the processor runs, unless
  // set. Setting a path the processor lacks returns false and changes
  // nothing. Both give the same results.
  simd::Path path() const noexcept { return path_; }
  bool setPath(simd::Path path) noexcept;

private:
  detail::Plan plan_;
  simd::Path path_ = simd::bestPath();
};

} // namespace audiofft
