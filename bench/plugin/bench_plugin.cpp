// Cost of the plug-in's ProcessBlock per second of stereo audio at 44.1 kHz,
// and the share of it taken by the pitch shifter called as the plug-in calls
// it (same block, hop, channels and transposition), measured in one run.
// The "guarded" runs put one NaN into every host block, so the engine runs
// the steps that keep non-finite values out all the time: their cost against
// the plain runs is the guard's worst case.

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Umbergrove.h"
#include "bench_signals.h"

namespace {
constexpr double kRate = 44100.0;
constexpr int kHostBlock = 512;
// Fourteen shifter blocks: the shifter runs a whole number of times.
constexpr int kFrames = 3072 * 14;
constexpr double kSecondsPerRun = kFrames / kRate;

struct Input : benchsignals::StereoNoise {
  explicit Input(bool nanPerBlock = false) : StereoNoise(kFrames, 1234) {
    if (nanPerBlock)
      for (int i = kHostBlock / 2; i < kFrames; i += kHostBlock)
        r[static_cast<size_t>(i)] = std::numeric_limits<double>::quiet_NaN();
  }
};

std::unique_ptr<Umbergrove> MakePlugin(bool stereoSub) {
  auto plug = std::make_unique<Umbergrove>(iplug::InstanceInfo{});
  plug->Initialize();
  plug->Prepare(kRate, kHostBlock, 2, 2);
  if (stereoSub) {
    plug->GetParam(kSubStereoMode)->Set(1);
    plug->OnParamChange(kSubStereoMode, iplug::kHost, 0);
    plug->OnParamChangeUI(kSubStereoMode, iplug::kUI);
  }
  return plug;
}

void RunPlugin(Umbergrove& plug, const Input& in, std::vector<double>& outL, std::vector<double>& outR) {
  for (int pos = 0; pos < kFrames; pos += kHostBlock) {
    const int n = std::min(kHostBlock, kFrames - pos);
    double* ins[] = {const_cast<double*>(in.l.data()) + pos, const_cast<double*>(in.r.data()) + pos};
    double* outs[] = {outL.data() + pos, outR.data() + pos};
    plug.ProcessBlock(ins, outs, n);
  }
}

void BM_ProcessBlock(benchmark::State& state) {
  const bool stereoSub = state.range(0) != 0;
  const bool guarded = state.range(1) != 0;
  auto plug = MakePlugin(stereoSub);
  Input in(guarded);
  std::vector<double> outL(kFrames), outR(kFrames);
  for (auto _ : state) {
    RunPlugin(*plug, in, outL, outR);
    benchmark::DoNotOptimize(outL.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["seconds_of_audio_per_run"] = kSecondsPerRun;
  state.SetLabel(std::string(stereoSub ? "stereo sub" : "mono sub") + (guarded ? ", guarded" : ""));
}
BENCHMARK(BM_ProcessBlock)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Both costs in the same run, so the share holds on a noisy machine.
void BM_ShifterShare(benchmark::State& state) {
  const int channels = state.range(0) != 0 ? 2 : 1;
  auto plug = MakePlugin(channels == 2);
  Input in;
  std::vector<double> outL(kFrames), outR(kFrames);

  signalsmith::stretch::SignalsmithStretch<float> shifter;
  shifter.configure(channels, 3072, 3072 / 4);
  shifter.setTransposeFactor(0.5f, 2000.f / static_cast<float>(kRate));
  std::vector<std::vector<float>> blockIn(2, std::vector<float>(3072)), blockOut(2, std::vector<float>(3072));
  for (int i = 0; i < 3072; ++i)
    blockIn[0][static_cast<size_t>(i)] = blockIn[1][static_cast<size_t>(i)] =
        static_cast<float>(in.l[static_cast<size_t>(i)]);

  double pluginSeconds = 0, shifterSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    RunPlugin(*plug, in, outL, outR);
    benchmark::DoNotOptimize(outL.data());
    const auto t1 = Clock::now();
    for (int k = 0; k < kFrames / 3072; ++k) {
      shifter.process(blockIn, 3072, blockOut, 3072);
      benchmark::DoNotOptimize(blockOut[0].data());
    }
    const auto t2 = Clock::now();
    pluginSeconds += std::chrono::duration<double>(t1 - t0).count();
    shifterSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double audioSeconds = static_cast<double>(state.iterations()) * kSecondsPerRun;
  state.counters["plugin_ms_per_audio_s"] = 1000.0 * pluginSeconds / audioSeconds;
  state.counters["shifter_ms_per_audio_s"] = 1000.0 * shifterSeconds / audioSeconds;
  state.counters["shifter_share"] = shifterSeconds / pluginSeconds;
  state.SetLabel(channels == 2 ? "stereo sub" : "mono sub");
}
BENCHMARK(BM_ShifterShare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
