// The audio thread's calls allocate nothing: blocks, parameter changes from
// automation, filter retunes, glides, the pitch shifter following Sub Mode,
// and the recovery from non-finite or overflowing input.

#include <gtest/gtest.h>

#include <cmath>

#include "alloc_counter.h"
#include "plugin_harness.h"

namespace {
constexpr uint32_t kSeed = 7731;

class RealTime : public ::testing::Test {
protected:
  void SetUp() override {
    plug = test::MakePlugin(44100, 2, 1024);
    in = test::Noise(1024, kSeed);
    out = test::Stereo(1024);
  }

  void Block(int n) {
    const double* ins[] = {in.l.data(), in.r.data()};
    double* outs[] = {out.l.data(), out.r.data()};
    plug->Process(ins, outs, n);
  }

  std::unique_ptr<Umbergrove> plug;
  test::Stereo in, out;
};
} // namespace

TEST_F(RealTime, BlocksAndAutomationAllocateNothing) {
  ScopedAllocCount count;
  for (int k = 0; k < 40; ++k) {
    for (int p = 0; p < kNumParams; ++p)
      plug->SetParameterFromHost(p, ((k * 7 + p * 3) % 11) / 10.0);
    plug->OnParamChange(kSubStereoMode, iplug::kHost, 0);
    Block(k % 5 == 0 ? 0 : 1 + (k * 97) % 1024);
  }
  // Sub Mode through the Sub Mode step: the shifter goes 1 -> 2 -> 1 channels.
  plug->SetParameterFromHost(kSubStereoMode, 1.0);
  plug->OnParamChangeUI(kSubStereoMode, iplug::kHost);
  Block(512);
  const int channelsStereo = plug->GetStretchChannels();
  plug->SetParameterFromHost(kSubStereoMode, 0.0);
  plug->OnParamChangeUI(kSubStereoMode, iplug::kHost);
  Block(512);
  const int channelsMono = plug->GetStretchChannels();
  for (int k = 0; k < 20; ++k)
    Block(1024); // several shifter blocks
  EXPECT_EQ(count.stop(), 0u);
  EXPECT_EQ(channelsStereo, 2);
  EXPECT_EQ(channelsMono, 1);
}

TEST_F(RealTime, FloatHostPathAllocatesNothing) {
  std::vector<float> l(512, 0.25f), r(512, -0.25f), ol(512), orr(512);
  const float* ins[] = {l.data(), r.data()};
  float* outs[] = {ol.data(), orr.data()};
  ScopedAllocCount count;
  for (int k = 0; k < 30; ++k)
    plug->Process(ins, outs, 512);
  EXPECT_EQ(count.stop(), 0u);
}

TEST_F(RealTime, RecoveringFromHostileInputAllocatesNothing) {
  // Into double precision and back: 192 kHz with a 10 Hz high-pass.
  plug = test::MakePlugin(192000, 2, 1024);
  test::SetValue(*plug, kOutputHPF, 10);
  ScopedAllocCount count;
  for (int k = 0; k < 60; ++k) {
    for (size_t i = 0; i < in.size(); ++i)
      in.l[i] = k < 20 ? 3.4e38 * std::sin(0.01 * static_cast<double>(i)) : 0.1;
    in.r[0] = k % 3 == 0 ? std::nan("") : 0.0;
    if (k == 30)
      test::SetValue(*plug, kOutputHPF, 40);
    Block(1024);
  }
  EXPECT_EQ(count.stop(), 0u);
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i])) << i;
}
