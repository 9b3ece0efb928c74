// Renders signals through the plug-in object the way a host does and prints,
// per sample rate, what it measured:
//   <rate> <reported latency> <measured delay of the dry signal> <sub-bass level in cB>
// The sub-bass level is the octave-down component of a 110 Hz tone relative to
// the tone itself, in hundredths of a dB. Built for the build machine and for
// Windows, where it runs under Wine: a test compares the two outputs. Exits
// non-zero when a measurement is plainly wrong on its own.

#include <cmath>
#include <cstdio>
#include <vector>

#include "Umbergrove.h"
#include "wdlmutex.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <thread>
#endif

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kBlock = 512;

// Streams in through the plug-in in host-sized blocks (stereo, same signal on both sides).
std::vector<double> Render(Umbergrove& plug, const std::vector<double>& in) {
  std::vector<double> outL(in.size()), outR(in.size());
  for (size_t pos = 0; pos < in.size(); pos += kBlock) {
    const int n = static_cast<int>(std::min<size_t>(kBlock, in.size() - pos));
    const double* ins[] = {in.data() + pos, in.data() + pos};
    double* outs[] = {outL.data() + pos, outR.data() + pos};
    plug.Process(ins, outs, n);
  }
  return outL;
}

// Amplitude of the component at hz over x[from, end) (single-bin DFT).
double Amplitude(const std::vector<double>& x, size_t from, double rate, double hz) {
  double re = 0.0, im = 0.0;
  for (size_t i = from; i < x.size(); ++i) {
    const double phase = 2.0 * kPi * hz * static_cast<double>(i) / rate;
    re += x[i] * std::cos(phase);
    im += x[i] * std::sin(phase);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(x.size() - from);
}

Umbergrove* MakePrepared(double rate) {
  auto* plug = new Umbergrove(iplug::InstanceInfo());
  plug->Initialize();
  plug->Prepare(rate, kBlock, 2, 2);
  return plug;
}

// The module-wide lock must be recursive and must keep other threads out.
template <typename F> void OnOtherThread(F&& f) {
#ifdef _WIN32
  struct Call {
    static DWORD WINAPI Run(LPVOID fn) {
      (*static_cast<F*>(fn))();
      return 0;
    }
  };
  HANDLE thread = CreateThread(nullptr, 0, Call::Run, &f, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
#else
  std::thread(f).join();
#endif
}

bool ModuleLockIsRecursiveAndExclusive() {
  WDL_Mutex mutex;
  bool heldOutside = true;
  {
    WDL_MutexLock outer(&mutex);
    WDL_MutexLock inner(&mutex); // would deadlock if not recursive
    OnOtherThread([&] { heldOutside = !mutex.TryEnter(); });
  }
  bool freeAfter = false;
  OnOtherThread([&] {
    freeAfter = mutex.TryEnter();
    if (freeAfter)
      mutex.Leave();
  });
  return heldOutside && freeAfter;
}
} // namespace

int main() {
  int failures = 0;
  if (!ModuleLockIsRecursiveAndExclusive()) {
    std::fprintf(stderr, "module lock: not recursive or not exclusive\n");
    ++failures;
  }

  for (const double rate : {44100.0, 48000.0, 96000.0}) {
    // Bypassed, the output is the dry signal delayed by the reported latency.
    Umbergrove* plug = MakePrepared(rate);
    const int latency = plug->GetLatency();
    plug->SetParameterFromHost(kBypass, 1.0);
    std::vector<double> click(static_cast<size_t>(latency) + 4 * kBlock, 0.0);
    click[0] = 1.0;
    const std::vector<double> delayed = Render(*plug, click);
    int delay = -1;
    for (size_t i = 0; i < delayed.size() && delay < 0; ++i)
      if (delayed[i] != 0.0)
        delay = static_cast<int>(i);
    delete plug;

    // At the defaults, a 110 Hz tone gains its octave below.
    plug = MakePrepared(rate);
    const size_t settle = static_cast<size_t>(latency) + static_cast<size_t>(rate / 2);
    std::vector<double> tone(settle + static_cast<size_t>(rate));
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = 0.5 * std::sin(2.0 * kPi * 110.0 * static_cast<double>(i) / rate);
    const std::vector<double> out = Render(*plug, tone);
    delete plug;
    const double subDb =
        20.0 * std::log10(Amplitude(out, settle, rate, 55.0) / Amplitude(out, settle, rate, 110.0));
    const long subCb = std::lround(subDb * 100.0);

    std::printf("%.0f %d %d %ld\n", rate, latency, delay, subCb);
    if (latency <= 0 || delay != latency || !(subDb > -40.0)) {
      std::fprintf(
          stderr, "%.0f Hz: latency %d, dry delay %d, sub-bass %.2f dB\n", rate, latency, delay, subDb);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
