// With the editor open, the audio thread still allocates nothing: blocks and
// automation between idle ticks that copy and analyse the rings, across a
// close and a reopening.

#include "alloc_counter.h"
#include "editor_test_util.h"

TEST(EditorRealTime, BlocksBetweenIdleTicksAllocateNothing) {
  auto plug = test::MakePlugin(44100, 2, 1024);
  const test::Stereo in = test::Noise(1024, 5521);
  test::Stereo out(1024);
  const double* ins[] = {in.l.data(), in.r.data()};
  double* outs[] = {out.l.data(), out.r.data()};
  plug->OpenWindow(nullptr);
  ASSERT_NE(plug->GetUI(), nullptr);

  size_t allocations = 0;
  int ticksThatAnalysed = 0;
  for (int k = 0; k < 60; ++k) {
    AllocCounter::start();
    for (int p = 0; p < kNumParams; ++p)
      plug->SetParameterFromHost(p, ((k * 7 + p * 3) % 11) / 10.0);
    plug->SetParameterFromHost(kBypass, 0.0);
    plug->Process(ins, outs, 1 + (k * 97) % 1024);
    allocations += AllocCounter::stop();

    // The idle tick (main thread) may allocate: it copies and analyses.
    auto* spectrum = dynamic_cast<iplug::igraphics::IVSpectrumControl*>(
        plug->GetUI()->GetControlWithTag(kSpectrumControlTag));
    const std::vector<float> before = spectrum->GetOutCurve();
    plug->OnIdle();
    ticksThatAnalysed += spectrum->GetOutCurve() != before;
    if (k == 30) {
      plug->CloseWindow();
      plug->OpenWindow(nullptr);
    }
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_GT(ticksThatAnalysed, 50);
}

// The analysis allocates only when the ring length changes: its work vectors
// and the FFT's tables are kept.
TEST(EditorRealTime, TheAnalysisAllocatesOnlyForANewRingLength) {
  iplug::igraphics::IVSpectrumControl display(
      iplug::igraphics::IRECT(38, 34, 384, 206), "IVSpectrumControl", iplug::igraphics::DEFAULT_STYLE);
  const auto analyse = [&](int n) {
    std::vector<float> sub(static_cast<size_t>(n), 0.25f), out(static_cast<size_t>(n), -0.25f);
    AllocCounter::start();
    display.UpdateDisplay(std::move(sub), std::move(out), n / 3, 44100.f, n, true, 512, false);
    return AllocCounter::stop();
  };
  EXPECT_GT(analyse(4096), 0u);
  EXPECT_EQ(analyse(4096), 0u);
  EXPECT_GT(analyse(16384), 0u);
  EXPECT_EQ(analyse(16384), 0u);
}
