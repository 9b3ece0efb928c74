// Cut-off changes as a host sends them with the audio: however often and in
// whatever rhythm a cut-off moves, the output stays bounded, and a single
// retune continues the signal without a click.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Vst3TestHost.h"
#include "vst3host/HostObjects.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr ParamID kFillBelow = 2;
constexpr ParamID kOutputHPF = 4;
constexpr ParamID kLFE = 5;

std::unique_ptr<vst3host::PluginInstance> Started(double rate, int32 maxBlock) {
  auto plug = vst3test::makeInstance();
  if (!plug)
    return nullptr;
  vst3host::ProcessConfig config;
  config.sampleRate = rate;
  config.maxBlockSize = maxBlock;
  std::string error;
  EXPECT_TRUE(plug->startProcessing(config, error)) << error;
  return plug;
}

// One stereo block of the same signal on both channels; returns channel 0.
std::vector<float> Process(vst3host::PluginInstance& plug, const std::vector<float>& in) {
  const int n = static_cast<int>(in.size());
  std::vector<float> l(n), r(n);
  const float* ins[] = {in.data(), in.data()};
  float* outs[] = {l.data(), r.data()};
  EXPECT_EQ(plug.process(ins, outs, n), kResultOk);
  return l;
}

// A cut-off switched between two values, each held for a number of samples
// (one block each, the change arriving with the block). Direct-form filters
// that keep their last outputs across such retunes grow without bound in some
// rhythms (the low-pass) or pump noise up many times (the high-pass).
TEST(Vst3Retune, CutOffsSwitchedInAnyRhythmKeepTheOutputBounded) {
  struct Case {
    const char* what;
    ParamID id;
    double hzA, hzB;
    int holdA, holdB;
    double rate;
  } cases[] = {
      {"Fill Below 40/160 Hz held 300/155 samples at 88.2 kHz", kFillBelow, 40, 160, 300, 155, 88200},
      {"Fill Below 40/160 Hz held 224/65 samples at 44.1 kHz", kFillBelow, 40, 160, 224, 65, 44100},
      {"Fill Below 40/160 Hz held 300/176 samples at 96 kHz", kFillBelow, 40, 160, 300, 176, 96000},
      {"Output HPF 10/90 Hz every 2 samples at 88.2 kHz", kOutputHPF, 10, 90, 2, 2, 88200},
      {"Output HPF 10/100 Hz every 8 samples at 96 kHz", kOutputHPF, 10, 100, 8, 8, 96000},
      {"Output HPF 10/90 Hz every 2 samples at 176.4 kHz", kOutputHPF, 10, 90, 2, 2, 176400},
  };
  for (const Case& c : cases) {
    auto plug = Started(c.rate, 512);
    ASSERT_TRUE(plug);
    const double normA = plug->controller()->plainParamToNormalized(c.id, c.hzA);
    const double normB = plug->controller()->plainParamToNormalized(c.id, c.hzB);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    const long long total = static_cast<long long>(2.0 * c.rate);
    double peak = 0.0;
    bool onA = true;
    for (long long done = 0; done < total; onA = !onA) {
      const int n = onA ? c.holdA : c.holdB;
      plug->inputChanges().add(c.id, 0, onA ? normA : normB);
      std::vector<float> in(static_cast<size_t>(n));
      for (float& x : in)
        x = noise(rng);
      for (float y : Process(*plug, in))
        peak = std::max(peak, std::isfinite(y) ? std::fabs(static_cast<double>(y)) : HUGE_VAL);
      done += n;
    }
    // At the default levels the sub adds well under the dry signal's peak.
    EXPECT_LT(peak, 2.0 * 0.5) << c.what;
  }
}

// A step of the output high-pass on a steady tone: the samples go on without
// a jump, and the tone keeps its level.
TEST(Vst3Retune, ARetuneContinuesTheSignalWithoutAClick) {
  const double rate = 44100.0;
  auto plug = Started(rate, 256);
  ASSERT_TRUE(plug);
  IEditController* ctl = plug->controller();
  // LFE "In": the output is the high-passed dry signal alone.
  plug->inputChanges().add(kLFE, 0, 0.0);
  plug->inputChanges().add(kOutputHPF, 0, ctl->plainParamToNormalized(kOutputHPF, 20.0));
  const double hz = 200.0, amp = 0.5;
  std::vector<float> out;
  long long pos = 0;
  const long long retuneAt = 256 * 172; // a block start well past the latency
  while (pos < static_cast<long long>(1.5 * rate)) {
    if (pos == retuneAt)
      plug->inputChanges().add(kOutputHPF, 0, ctl->plainParamToNormalized(kOutputHPF, 45.0));
    std::vector<float> in(256);
    for (int i = 0; i < 256; ++i)
      in[i] = static_cast<float>(amp * std::sin(2.0 * M_PI * hz * static_cast<double>(pos + i) / rate));
    const auto y = Process(*plug, in);
    out.insert(out.end(), y.begin(), y.end());
    pos += 256;
  }
  auto largestStep = [&](long long from, long long to) {
    double step = 0.0;
    for (long long i = from + 1; i < to; ++i)
      step = std::max(step, std::fabs(static_cast<double>(out[i]) - out[i - 1]));
    return step;
  };
  auto peak = [&](long long from, long long to) {
    double p = 0.0;
    for (long long i = from; i < to; ++i)
      p = std::max(p, std::fabs(static_cast<double>(out[i])));
    return p;
  };
  // Second-order high-pass, Q 0.5773, at the tone: r^2 / |1 - r^2 + i r / Q|.
  auto gainAt = [&](double cutOff) {
    const double r = hz / cutOff;
    return r * r / std::hypot(1.0 - r * r, r / 0.5773);
  };
  const long long before = retuneAt - 4096, after = retuneAt + 4096;
  // The tone's own largest step is amp * 2 pi hz / rate (0.0142).
  EXPECT_LT(largestStep(retuneAt, after), 1.05 * largestStep(before, retuneAt));
  EXPECT_NEAR(peak(before, retuneAt), amp * gainAt(20.0), 0.005 * amp);
  EXPECT_NEAR(peak(after, after + 4096), amp * gainAt(45.0), 0.005 * amp);
}

} // namespace
