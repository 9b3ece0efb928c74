// Pitch shifter cost as the plug-in drives it (44.1 kHz, block 3072, hop 768,
// one octave down, 2 kHz tonality limit), against the floor of its FFTs: one
// forward and one inverse transform per hop and channel, timed in the same
// run, on each code path (0: baseline, 1: AVX2 + FMA). Counters:
// ns_per_sample_ch (shifter), fft_ns_per_sample_ch (FFTs alone) and
// ratio_to_fft.

#include "AudioFFT.h"
#include "bench_signals.h"
#include "signalsmith-stretch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 3072;
// Four hops per block: 768 samples apart.
constexpr int kHop = kBlock / 4;
constexpr double kRate = 44100;

// Bass-like test material: a few partials plus a little noise.
std::vector<float> bassTone(int len, uint32_t seed) {
  // Partials at 55, 110 and 165 Hz plus 1234 Hz, with amplitudes 0.3, 0.2, 0.1 and 0.05, and
  // Gaussian noise with a standard deviation of 0.01.
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.f, 0.01f);
  std::vector<float> x(static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) {
    const double t = i / kRate;
    x[size_t(i)] = float(0.3 * std::sin(2 * M_PI * 55 * t) + 0.2 * std::sin(2 * M_PI * 110 * t + 1) +
                         0.1 * std::sin(2 * M_PI * 165 * t + 2) + 0.05 * std::sin(2 * M_PI * 1234 * t)) +
                   noise(rng);
  }
  return x;
}

// A synthetic mix: kick (a falling sine burst) every half second, snare and
// hi-hat noise bursts, a bass line of four notes with two harmonics, and a
// noise bed.
std::vector<float> syntheticMix(int len, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> white(-1.f, 1.f);
  const double notes[4] = {41.2, 55.0, 49.0, 61.7};
  std::vector<float> x(static_cast<size_t>(len));
  double bassPhase = 0;
  for (int i = 0; i < len; ++i) {
    const double t = i / kRate;
    const double beat = std::fmod(t, 0.5), eighth = std::fmod(t, 0.125);
    // The phase's derivative is 45 + 60·e^(-30·beat), so each kick sweeps from 105 Hz toward 45 Hz
    // while decaying.
    const double kick =
        0.6 * std::exp(-beat * 18) * std::sin(2 * M_PI * (45 * beat + 60 * (1 - std::exp(-beat * 30)) / 30));
    // The snare starts at each quarter-second offset from the beat, t = 0.25, 0.75 and so on, and
    // lasts 0.15 s.
    const double snare =
        std::fmod(t + 0.25, 0.5) < 0.15 ? 0.25 * std::exp(-std::fmod(t + 0.25, 0.5) * 25) : 0.0;
    const double hat = 0.08 * std::exp(-eighth * 60);
    // The phase is accumulated rather than computed from t, so a note change every 0.25 s keeps
    // the waveform continuous.
    bassPhase += 2 * M_PI * notes[int(t / 0.25) % 4] / kRate;
    const double bass =
        0.3 * std::sin(bassPhase) + 0.12 * std::sin(2 * bassPhase) + 0.05 * std::sin(3 * bassPhase);
    // The noise is scaled by snare plus hat plus a constant 0.01 bed.
    x[size_t(i)] = float(kick + bass + (snare + hat + 0.01) * white(rng));
  }
  return x;
}

std::vector<float> whiteNoise(int len, uint32_t seed) { return benchsignals::WhiteNoise<float>(len, seed); }

// 69 sines below 2 kHz, 28.9 Hz apart, random phases.
std::vector<float> comb(int len, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> phase(0, 2 * M_PI);
  std::vector<double> phases(69);
  for (auto& p : phases)
    p = phase(rng);
  std::vector<float> x(static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) {
    double sum = 0;
    for (int k = 1; k <= 69; ++k)
      sum += std::sin(2 * M_PI * 28.9 * k * i / kRate + phases[size_t(k - 1)]);
    // Unit sines scaled by 0.015, so the sum never exceeds 69·0.015 = 1.035 in magnitude.
    x[size_t(i)] = float(0.015 * sum);
  }
  return x;
}

enum Material { kBass, kMix, kNoise, kComb, kSilence };

std::vector<float> material(Material m, int len, uint32_t seed) {
  switch (m) {
  case kBass:
    return bassTone(len, seed);
  case kMix:
    return syntheticMix(len, seed);
  case kNoise:
    return whiteNoise(len, seed);
  case kComb:
    return comb(len, seed);
  case kSilence:
    break;
  }
  // kSilence, and any value outside the enum, falls through to all zeros.
  return std::vector<float>(static_cast<size_t>(len), 0.f);
}

// The code path of argument `arg`, or false (and the benchmark skipped) when
// this processor lacks it.
bool choosePath(benchmark::State& state, int64_t arg, simd::Path& path) {
  // Argument 0 selects Baseline and any other value selects Avx2Fma.
  path = arg == 0 ? simd::Path::Baseline : simd::Path::Avx2Fma;
  if (simd::supports(path))
    return true;
  state.SkipWithError("this processor has no AVX2 with FMA");
  return false;
}

// The arguments are channel count, material and code path. Both channels get 64 blocks of
// material, seeded 1234 and 1235, even for mono. Each iteration feeds the next 3072-sample block,
// wrapping after 64, so the shifter sees changing audio.
void BM_Stretch(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const auto kind = static_cast<Material>(state.range(1));
  simd::Path path;
  if (!choosePath(state, state.range(2), path))
    return;
  static const char* const kNames[] = {
      "bass tone", "synthetic mix", "white noise", "69-sine comb", "silence"};
  state.SetLabel(std::string(kNames[kind]) + ", " + simd::name(path));
  const int blocks = 64;
  std::vector<std::vector<float>> in, out(2, std::vector<float>(kBlock));
  for (int c = 0; c < 2; ++c)
    in.push_back(material(kind, blocks * kBlock, 1234u + uint32_t(c)));

  signalsmith::stretch::SignalsmithStretch<float> shifter;
  shifter.reset();
  shifter.configure(channels, kBlock, kHop);
  // A factor of 0.5 shifts down one octave; the limit is passed as a fraction of the sample rate,
  // 2000/44100.
  shifter.setTransposeFactor(0.5f, float(2000.0 / kRate));
  shifter.setCodePath(path);

  audiofft::AudioFFT fft;
  fft.init(kBlock);
  fft.setPath(path);
  // A real transform of 3072 points has 3072/2 + 1 = 1537 bins.
  std::vector<float> frame(kBlock), re(kBlock / 2 + 1), im(kBlock / 2 + 1);

  using Clock = std::chrono::steady_clock;
  double shifterSeconds = 0, fftSeconds = 0;
  int b = 0;
  for (auto _ : state) {
    float* ip[2] = {in[0].data() + size_t(b) * kBlock, in[1].data() + size_t(b) * kBlock};
    float* op[2] = {out[0].data(), out[1].data()};
    const auto t0 = Clock::now();
    shifter.process(ip, kBlock, op, kBlock);
    const auto t1 = Clock::now();
    // The floor is four forward and inverse pairs per channel and block, one per hop; each runs on
    // the block's first samples and times only the transforms.
    for (int c = 0; c < channels; ++c) {
      for (int h = 0; h < kBlock / kHop; ++h) {
        fft.fft(ip[c], re.data(), im.data());
        fft.ifft(frame.data(), re.data(), im.data());
      }
    }
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(out[0].data());
    benchmark::DoNotOptimize(frame.data());
    const double s = std::chrono::duration<double>(t1 - t0).count();
    shifterSeconds += s;
    fftSeconds += std::chrono::duration<double>(t2 - t1).count();
    // Only the shifter's time is the iteration time. The FFT time feeds the counters alone.
    state.SetIterationTime(s);
    b = (b + 1) % blocks;
  }
  // Samples per channel in total. For example, 1000 iterations in stereo give 1000·3072·2 =
  // 6144000.
  const double samples = double(state.iterations()) * kBlock * channels;
  state.counters["ns_per_sample_ch"] = shifterSeconds * 1e9 / samples;
  state.counters["fft_ns_per_sample_ch"] = fftSeconds * 1e9 / samples;
  state.counters["ratio_to_fft"] = shifterSeconds / fftSeconds;
}
// 2 channel counts × 5 materials × 2 paths give 20 runs, each timed for at least 1 s.
BENCHMARK(BM_Stretch)
    ->ArgsProduct({{1, 2}, {kBass, kMix, kNoise, kComb, kSilence}, {0, 1}})
    ->ArgNames({"channels", "material", "path"})
    ->UseManualTime()
    ->MinTime(1.0);

// One forward plus one inverse real transform.
void BM_FFT(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  simd::Path path;
  if (!choosePath(state, state.range(1), path))
    return;
  state.SetLabel(simd::name(path));
  audiofft::AudioFFT fft;
  fft.init(size_t(n));
  fft.setPath(path);
  std::vector<float> x = bassTone(n, 99u), re(size_t(n) / 2 + 1), im(size_t(n) / 2 + 1),
                     y(static_cast<size_t>(n));
  for (auto _ : state) {
    fft.fft(x.data(), re.data(), im.data());
    fft.ifft(y.data(), re.data(), im.data());
    benchmark::DoNotOptimize(y.data());
  }
  // Iteration-invariant rate counts n points per iteration over the run's time; kInvert turns that
  // rate into time per point.
  state.counters["ns_per_point"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FFT)
    ->ArgsProduct({{512, 1024, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 32768}, {0, 1}})
    ->ArgNames({"size", "path"});

} // namespace
