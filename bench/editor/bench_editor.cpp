// The editor's costs: the spectrum analysis at each ring length, a full idle
// tick with the editor open (copy and analysis, then the frame that redraws
// the display), and the share of ProcessBlock taken by the ring hand-over,
// measured against ProcessBlock in the same run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EditorLayout.h"
#include "IGraphics.h"
#include "SpectrumHandOver.h"
#include "Umbergrove.h"
#include "bench_signals.h"
#include "controls.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kRate = 44100.0;
constexpr int kHostBlock = 512;
constexpr int kFrames = 3072 * 14;

// The shipped resources in the shared folder, as the plug-in looks for them.
const bool gResources = [] {
  char tmpl[] = "/tmp/umbergrove-editor-bench-XXXXXX";
  if (const char* dir = mkdtemp(tmpl)) {
    const std::string link = std::string(dir) + "/Umbergrove";
    if (symlink(UMBERGROVE_RESOURCE_DIR, link.c_str()) == 0)
      setenv("XDG_DATA_HOME", dir, 1);
  }
  return true;
}();

std::vector<float> NoiseRing(int n, unsigned seed) { return benchsignals::WhiteNoise<float>(n, seed); }

struct Input : benchsignals::StereoNoise {
  Input() : StereoNoise(kFrames, 1234) {}
};

std::unique_ptr<Umbergrove> MakePlugin() {
  auto plug = std::make_unique<Umbergrove>(iplug::InstanceInfo{});
  plug->Initialize();
  plug->Prepare(kRate, kHostBlock, 2, 2);
  return plug;
}

void Block(Umbergrove& plug, const Input& in, std::vector<double>& outL, std::vector<double>& outR, int pos) {
  double* ins[] = {const_cast<double*>(in.l.data()) + pos, const_cast<double*>(in.r.data()) + pos};
  double* outs[] = {outL.data() + pos, outR.data() + pos};
  plug.ProcessBlock(ins, outs, kHostBlock);
}

void BM_UpdateDisplay(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  iplug::igraphics::IVSpectrumControl display(
      iplug::igraphics::IRECT(38, 34, 384, 206), "IVSpectrumControl", iplug::igraphics::DEFAULT_STYLE);
  const std::vector<float> sub = NoiseRing(n, 1), out = NoiseRing(n, 2);
  int writePos = 0;
  for (auto _ : state) {
    display.UpdateDisplay(sub, out, writePos, 44100.f * static_cast<float>(n) / 4096.f, n, true, 512, false);
    writePos = (writePos + 512) % n;
    benchmark::DoNotOptimize(display.GetSubCurve().data());
  }
}
BENCHMARK(BM_UpdateDisplay)->Arg(4096)->Arg(8192)->Arg(16384)->Unit(benchmark::kMicrosecond);

// One tick after each host block, the editor open: OnIdle (copy, analysis)
// and the frame that follows it (the display redrawn). Blocks are not timed.
void BM_IdleTick(benchmark::State& state) {
  const bool withFrame = state.range(0) != 0;
  auto plug = MakePlugin();
  plug->OpenWindow(nullptr);
  auto* g = plug->GetUI();
  g->RedrawIfDirty();
  Input in;
  std::vector<double> outL(kFrames), outR(kFrames);
  int pos = 0;
  for (auto _ : state) {
    Block(*plug, in, outL, outR, pos);
    pos = (pos + kHostBlock) % (kFrames - kHostBlock);
    const auto t0 = Clock::now();
    plug->OnIdle();
    if (withFrame)
      g->RedrawIfDirty();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  plug->CloseWindow();
  state.SetLabel(withFrame ? "OnIdle + frame" : "OnIdle");
}
BENCHMARK(BM_IdleTick)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ProcessBlock with the editor open, and the hand-over's own work for the
// same blocks (the entries each block wrote), timed in the same run.
void BM_HandOverShare(benchmark::State& state) {
  auto plug = MakePlugin();
  plug->OpenWindow(nullptr);
  Input in;
  std::vector<double> outL(kFrames), outR(kFrames);
  SpectrumHandOver handOver;
  const std::vector<float> sub = NoiseRing(4096, 3), out = NoiseRing(4096, 4);
  double pluginSeconds = 0, handOverSeconds = 0;
  int writePos = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int pos = 0; pos + kHostBlock <= kFrames; pos += kHostBlock)
      Block(*plug, in, outL, outR, pos);
    benchmark::DoNotOptimize(outL.data());
    const auto t1 = Clock::now();
    for (int pos = 0; pos + kHostBlock <= kFrames; pos += kHostBlock) {
      writePos = (writePos - kHostBlock + 4096) % 4096;
      handOver.Publish(sub.data(), out.data(), 4096, writePos, kHostBlock);
    }
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    pluginSeconds += std::chrono::duration<double>(t1 - t0).count();
    handOverSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  plug->CloseWindow();
  const double audioSeconds = static_cast<double>(state.iterations()) * kFrames / kRate;
  state.counters["plugin_ms_per_audio_s"] = 1000.0 * pluginSeconds / audioSeconds;
  state.counters["handover_ms_per_audio_s"] = 1000.0 * handOverSeconds / audioSeconds;
  state.counters["handover_share_pct"] = 100.0 * handOverSeconds / pluginSeconds;
}
BENCHMARK(BM_HandOverShare)->Unit(benchmark::kMillisecond);
} // namespace
