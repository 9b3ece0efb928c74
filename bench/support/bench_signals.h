#pragma once
// Inputs the benchmarks share: noise from fixed seeds, so every run measures
// the same samples.

#include <cstdint>
#include <random>
#include <vector>

namespace benchsignals {
// n samples of uniform noise in [-amplitude, amplitude).
template <typename T> std::vector<T> WhiteNoise(int n, uint32_t seed, T amplitude = T(0.5)) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<T> dist(-amplitude, amplitude);
  std::vector<T> x(static_cast<size_t>(n));
  for (T& v : x)
    v = dist(rng);
  return x;
}

// Two channels of noise in [-0.5, 0.5), drawn alternately from one generator.
struct StereoNoise {
  std::vector<double> l, r;
  StereoNoise(int frames, uint32_t seed) : l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames)) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-0.5, 0.5);
    for (size_t i = 0; i < l.size(); ++i) {
      l[i] = dist(rng);
      r[i] = dist(rng);
    }
  }
};
} // namespace benchsignals
