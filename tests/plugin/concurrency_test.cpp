// Parameter changes from the main thread while the audio thread processes:
// run under ThreadSanitizer, any unsynchronised access is a failure.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "plugin_harness.h"

TEST(Concurrency, MainThreadEditsPresetsAndStatesWhileAudioRuns) {
  auto plug = test::MakePlugin(44100, 2, 512);
  iplug::IByteChunk state;
  plug->SaveState(state);

  const test::Stereo in = test::Noise(512, 4242);
  std::atomic<bool> done{false};
  bool finite = true;

  std::thread audio([&] {
    test::Stereo out(512);
    const double* ins[] = {in.l.data(), in.r.data()};
    double* outs[] = {out.l.data(), out.r.data()};
    for (int k = 0; k < 400; ++k) {
      // Automation arriving with the audio.
      if (k % 3 == 0)
        plug->SetParameterFromHost(kLFETiming, (k % 10) / 10.0);
      if (k % 17 == 0)
        plug->SetParameterFromHost(kSubStereoMode, (k / 17) % 2);
      plug->Process(ins, outs, 64 + (k * 37) % 449);
      for (double v : out.l)
        finite = finite && std::isfinite(v);
    }
    done = true;
  });

  int k = 0;
  while (!done) {
    const int idx = k % kNumParams;
    plug->BeginInformHostOfParamChangeFromUI(idx);
    plug->SendParameterValueFromUI(idx, ((k * 13) % 21) / 20.0);
    plug->EndInformHostOfParamChangeFromUI(idx);
    if (k % 5 == 0)
      plug->RestorePreset(k % plug->NPresets());
    if (k % 7 == 0)
      plug->RestoreState(state);
    ++k;
    std::this_thread::yield();
  }
  audio.join();
  EXPECT_TRUE(finite);
  EXPECT_GT(k, 0);

  // The next block brings the shifter in line with Sub Mode.
  test::Stereo out(64);
  const double* ins[] = {in.l.data(), in.r.data()};
  double* outs[] = {out.l.data(), out.r.data()};
  plug->Process(ins, outs, 64);
  EXPECT_EQ(plug->GetStretchChannels(), plug->GetSubStereo() ? 2 : 1);
}
