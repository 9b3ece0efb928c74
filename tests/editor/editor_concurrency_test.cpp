// The editor opened, ticked and closed on the main thread while the audio
// thread processes and host automation moves every parameter. Run under
// ThreadSanitizer: any unsynchronised access is a failure. The audio thread
// allocates nothing meanwhile.

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "alloc_counter.h"
#include "editor_test_util.h"

TEST(EditorConcurrency, OpenTickAndCloseWhileAudioAndAutomationRun) {
  auto plug = test::MakePlugin(44100, 2, 512);
  const test::Stereo in = test::Noise(512, 9113);
  std::atomic<bool> mainDone{false};
  bool finite = true;
  size_t audioAllocations = 0;
  int blocks = 0;

  // The audio runs for as long as the main thread works.
  std::thread audio([&] {
    test::Stereo out(512);
    const double* ins[] = {in.l.data(), in.r.data()};
    double* outs[] = {out.l.data(), out.r.data()};
    AllocCounter::start();
    for (int k = 0; !mainDone; ++k) {
      for (int p = 0; p < kNumParams; ++p)
        if ((k + p) % 4 == 0)
          plug->SetParameterFromHost(p, ((k * 5 + p * 3) % 11) / 10.0);
      plug->SetParameterFromHost(kBypass, 0.0);
      plug->Process(ins, outs, 32 + (k * 37) % 480);
      for (double v : out.l)
        finite = finite && std::isfinite(v);
      ++blocks;
    }
    audioAllocations = AllocCounter::stop();
  });

  int ticks = 0;
  for (int opening = 0; opening < 4; ++opening) {
    plug->OpenWindow(nullptr);
    for (int k = 0; k < 40; ++k) {
      plug->OnIdle();
      ++ticks;
      if (k % 4 == 0) {
        // An edit from the editor, with its reactions.
        const int idx = (k / 4 + opening) % kNumParams;
        plug->SendParameterValueFromUI(idx, ((k * 13) % 21) / 20.0);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    plug->CloseWindow();
    plug->OnIdle(); // closed: returns at once
  }
  mainDone = true;
  audio.join();
  EXPECT_TRUE(finite);
  EXPECT_EQ(audioAllocations, 0u);
  EXPECT_GT(blocks, 0);
  EXPECT_EQ(ticks, 160);
}
