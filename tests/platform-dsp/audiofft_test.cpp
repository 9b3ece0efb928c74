/*
 * Checks the real FFT against a direct DFT and against itself: for each size a seeded random
 * signal is transformed, chosen bins are compared with directBin, and ifft must give the signal
 * back. Sizes that init refuses leave size() at 0, while the powers of two and three times powers
 * of two tested here are accepted. Repeating init at the same size, then running fft and ifft,
 * must not allocate. The AVX2 path must match the baseline to within -140 dB of energy.
 */
#include "AudioFFT.h"

#include "alloc_counter.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using measure::kPi;
// Offset by n at each size, so every size gets its own signal, yet each run repeats exactly.
constexpr uint32_t kSeed = 20261212;

std::vector<float> randomSignal(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-1.f, 1.f);
  std::vector<float> x(n);
  for (auto& v : x)
    v = dist(rng);
  return x;
}

// Sums the definition in double at O(n) per bin; with k at most n/2, k*i stays below 2^29 for the
// largest size, so the modulo is exact.
std::complex<double> directBin(const std::vector<float>& x, size_t k) {
  const size_t n = x.size();
  std::complex<double> sum = 0;
  for (size_t i = 0; i < n; ++i) {
    // Reduce k*i mod n exactly before the angle, so large sizes stay precise.
    const double a = -2.0 * kPi * double((k * i) % n) / double(n);
    sum += double(x[i]) * std::complex<double>(std::cos(a), std::sin(a));
  }
  return sum;
}

double norm2(const std::vector<float>& x) {
  double s = 0;
  for (float v : x)
    s += double(v) * v;
  return std::sqrt(s);
}

class AudioFFTSizes : public ::testing::TestWithParam<size_t> {};

// Forward transform against a direct DFT (every bin for small sizes, a
// spread of bins including 0, 1 and N/2 for large ones), then the round trip.
TEST_P(AudioFFTSizes, MatchesDirectDftAndRoundTrips) {
  const size_t n = GetParam();
  SCOPED_TRACE("size " + std::to_string(n) + ", seed " + std::to_string(kSeed));
  const auto x = randomSignal(n, kSeed + uint32_t(n));
  audiofft::AudioFFT fft;
  fft.init(n);
  ASSERT_EQ(fft.size(), n);
  std::vector<float> re(n / 2 + 1), im(n / 2 + 1);
  fft.fft(x.data(), re.data(), im.data());

  // The bound grows with the signal's L2 norm and with log2 n rounding stages; for example, n =
  // 1024 gives 2e-5 times the norm.
  const double tol = 2e-6 * norm2(x) * std::log2(double(n));
  std::vector<size_t> bins;
  // Above 4096 a full O(n²) reference would be slow, so only fixed edge bins plus 24 random ones,
  // which may repeat, are checked.
  if (n <= 4096) {
    for (size_t k = 0; k <= n / 2; ++k)
      bins.push_back(k);
  } else {
    std::mt19937 rng(kSeed);
    for (size_t k : {size_t(0), size_t(1), size_t(2), n / 4, n / 2 - 1, n / 2})
      bins.push_back(k);
    for (int i = 0; i < 24; ++i)
      bins.push_back(rng() % (n / 2 + 1));
  }
  for (size_t k : bins) {
    const auto ref = directBin(x, k);
    EXPECT_NEAR(re[k], ref.real(), tol) << "bin " << k;
    EXPECT_NEAR(im[k], ref.imag(), tol) << "bin " << k;
  }

  std::vector<float> back(n);
  // Expects ifft to undo the forward scaling itself, since the output is compared with x without
  // dividing by n.
  fft.ifft(back.data(), re.data(), im.data());
  for (size_t i = 0; i < n; ++i)
    ASSERT_NEAR(back[i], x[i], 2e-6 * std::log2(double(n))) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwoAndTripled, AudioFFTSizes,
                         ::testing::Values(4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384,
                                           32768, 6, 12, 24, 48, 96, 192, 384, 768, 1536, 3072, 6144, 12288));

TEST(AudioFFT, RejectsUnsupportedSizesAndKeepsTablesForSameSize) {
  audiofft::AudioFFT fft;
  // Each refused size, including odd sizes and 9 * 512, must leave size() at 0 rather than keep an
  // earlier size.
  for (size_t n :
       {size_t(0), size_t(1), size_t(2), size_t(3), size_t(5), size_t(100), size_t(1000), size_t(9 * 512)}) {
    fft.init(n);
    EXPECT_EQ(fft.size(), 0u) << n;
  }
  fft.init(512);
  EXPECT_EQ(fft.size(), 512u);
  // A pure cosine at bin 5 gives N/2 there and nothing elsewhere.
  std::vector<float> x(512), re(257), im(257);
  for (size_t i = 0; i < 512; ++i)
    x[i] = float(std::cos(2 * kPi * 5 * double(i) / 512));
  // Initialising again at the same size must keep working tables for the transform that follows.
  fft.init(512);
  fft.fft(x.data(), re.data(), im.data());
  for (size_t k = 0; k <= 256; ++k) {
    // A unit cosine puts its energy in bins +5 and -5, so the real half-spectrum holds N/2 = 256
    // at bin 5, and the imaginary parts stay near zero because the cosine is even.
    EXPECT_NEAR(re[k], k == 5 ? 256.f : 0.f, 1e-3) << k;
    EXPECT_NEAR(im[k], 0.f, 1e-3) << k;
  }
}

// The display re-initialises at every update: the same size must keep its
// tables, and the transforms allocate nothing.
TEST(AudioFFT, SameSizeInitAndTransformsAllocateNothing) {
  audiofft::AudioFFT fft;
  fft.init(4096);
  std::vector<float> x = randomSignal(4096, kSeed), re(2049), im(2049);
  // The first init sits outside the counted span, so only the repeated init and the two transforms
  // are measured.
  AllocCounter::start();
  fft.init(4096);
  fft.fft(x.data(), re.data(), im.data());
  fft.ifft(x.data(), re.data(), im.data());
  EXPECT_EQ(AllocCounter::stop(), 0u);
}

} // namespace

// The AVX2 build of the transform gives what the baseline gives.
TEST(AudioFFT, CodePathsGiveTheSameResults) {
  if (!simd::supports(simd::Path::Avx2Fma))
    GTEST_SKIP() << "this processor has no AVX2 with FMA";
  for (size_t n : {16u, 512u, 3072u, 6144u, 32768u}) {
    const auto x = randomSignal(n, kSeed + uint32_t(n));
    std::vector<float> re[2], im[2], back[2];
    int i = 0;
    // Each path gets a fresh transform object; the results land in slot 0 for the baseline and
    // slot 1 for AVX2.
    for (auto path : {simd::Path::Baseline, simd::Path::Avx2Fma}) {
      audiofft::AudioFFT fft;
      fft.init(n);
      ASSERT_TRUE(fft.setPath(path));
      re[i].resize(n / 2 + 1);
      im[i].resize(n / 2 + 1);
      back[i].resize(n);
      fft.fft(x.data(), re[i].data(), im[i].data());
      fft.ifft(back[i].data(), re[i].data(), im[i].data());
      ++i;
    }
    double spectrum = 0, spectrumDiff = 0;
    for (size_t k = 0; k <= n / 2; ++k) {
      spectrum += double(re[0][k]) * re[0][k] + double(im[0][k]) * im[0][k];
      const double dr = double(re[1][k]) - re[0][k], di = double(im[1][k]) - im[0][k];
      spectrumDiff += dr * dr + di * di;
    }
    double signal = 0, signalDiff = 0;
    for (size_t k = 0; k < n; ++k) {
      signal += double(back[0][k]) * back[0][k];
      const double d = double(back[1][k]) - back[0][k];
      signalDiff += d * d;
    }
    // As an energy ratio, 1e-14 is 10·log10(1e-14) = -140 dB; the same limit applies to the
    // spectrum and to the round-tripped signal.
    EXPECT_LE(spectrumDiff, 1e-14 * spectrum) << n; // -140 dB
    EXPECT_LE(signalDiff, 1e-14 * signal) << n;
  }
}
