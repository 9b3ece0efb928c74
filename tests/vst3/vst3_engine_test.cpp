// The engine's behaviour under hostile input, re-preparation and extreme
// sample rates, and the output silence flags, through the VST3 interfaces
// only, as a host drives the plug-in.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Vst3TestHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
constexpr double kPi = 3.14159265358979323846;

// Parameter ids (the plug-in's parameter indices).
constexpr ParamID kSubLevel = 1, kFillBelow = 2, kOutputHPF = 4, kLFE = 5, kHPF = 6, kSubSolo = 7,
                  kSubMode = 9;

template <typename T> struct Block {
  std::vector<std::vector<T>> ch;
  explicit Block(int channels = 2, size_t frames = 0)
      : ch(static_cast<size_t>(channels), std::vector<T>(frames)) {}
  size_t frames() const { return ch[0].size(); }
};

class Vst3Engine : public ::testing::Test {
public:
  void SetUp() override { fresh(); }

  void fresh() {
    plug = vst3test::makeInstance();
    ASSERT_TRUE(plug);
  }

  void start(double rate, int channels = 2, int32 sampleSize = kSample32, int32 maxBlock = 4096) {
    std::string error;
    ASSERT_TRUE(plug->startProcessing(vst3test::processConfig(rate, channels, sampleSize, maxBlock), error))
        << rate << " Hz: " << error;
  }

  // A parameter change as a host sends it: shown by the controller and sent
  // with the next block.
  void set(ParamID id, double plain) {
    IEditController* ctl = plug->controller();
    const double normalized = ctl->plainParamToNormalized(id, plain);
    ASSERT_EQ(ctl->setParamNormalized(id, normalized), kResultOk);
    plug->inputChanges().add(id, 0, normalized);
  }

  // Streams `in` through in blocks of `block` frames.
  template <typename T> Block<T> run(const Block<T>& in, int block = 512) {
    const int channels = static_cast<int>(in.ch.size());
    Block<T> out(channels, in.frames());
    for (size_t pos = 0; pos < in.frames(); pos += static_cast<size_t>(block)) {
      const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), in.frames() - pos));
      std::vector<const T*> ins;
      std::vector<T*> outs;
      for (int c = 0; c < channels; ++c) {
        ins.push_back(in.ch[static_cast<size_t>(c)].data() + pos);
        outs.push_back(out.ch[static_cast<size_t>(c)].data() + pos);
      }
      EXPECT_EQ(plug->process(ins.data(), outs.data(), n), kResultOk);
    }
    return out;
  }

  std::unique_ptr<vst3host::PluginInstance> plug;
};

template <typename T> Block<T> Music(double rate, size_t frames, int channels, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.1, 0.1);
  Block<T> b(channels, frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    b.ch[0][i] = static_cast<T>(0.5 * std::sin(2 * kPi * 110 * t) + noise(rng));
    if (channels > 1)
      b.ch[1][i] = static_cast<T>(0.4 * std::sin(2 * kPi * 82.5 * t) + noise(rng));
  }
  return b;
}

template <typename T> size_t FirstNonFinite(const Block<T>& b) {
  for (const auto& c : b.ch)
    for (size_t i = 0; i < c.size(); ++i)
      if (!std::isfinite(c[i]))
        return i;
  return SIZE_MAX;
}

// Amplitude of the component at hz over x[from, to) (single-bin DFT).
template <typename T>
double AmplitudeAt(const std::vector<T>& x, size_t from, size_t to, double rate, double hz) {
  double re = 0, im = 0;
  for (size_t i = from; i < to; ++i) {
    const double ph = 2 * kPi * hz * static_cast<double>(i) / rate;
    re += static_cast<double>(x[i]) * std::cos(ph);
    im += static_cast<double>(x[i]) * std::sin(ph);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(to - from);
}

// --- non-finite input ------------------------------------------------------------

// A NaN or infinite sample is taken as silence: the output is finite and the
// very output of a run with 0 in its place, through every path of the engine.
TEST_F(Vst3Engine, ANonFiniteInputSampleActsAsSilence) {
  constexpr double kRate = 44100;
  constexpr size_t kFrames = 30000, kAt = 5003;
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  struct Layout {
    int channels, badChannel;
  } layouts[] = {{2, 0}, {2, 1}, {1, 0}};
  for (int32 sampleSize : {kSample32, kSample64})
    for (const Layout& layout : layouts)
      for (double subMode : {0.0, 1.0})
        for (double hpf : {0.0, 1.0})
          for (double value : bad) {
            const std::string what = std::string(sampleSize == kSample32 ? "32-bit" : "64-bit") + ", " +
                                     std::to_string(layout.channels) + " channels, bad sample " +
                                     std::to_string(value) + " in channel " +
                                     std::to_string(layout.badChannel) + ", Sub Mode " +
                                     std::to_string(subMode) + ", HPF " + std::to_string(hpf);
            auto render = [&](double sample, auto zero) {
              using T = decltype(zero);
              fresh();
              start(kRate, layout.channels, sampleSize);
              set(kSubMode, subMode);
              set(kHPF, hpf);
              Block<T> in = Music<T>(kRate, kFrames, layout.channels, 7);
              in.ch[static_cast<size_t>(layout.badChannel)][kAt] = static_cast<T>(sample);
              return run(in, 441);
            };
            if (sampleSize == kSample32) {
              const auto withBad = render(value, 0.f);
              const auto withZero = render(0.0, 0.f);
              ASSERT_EQ(FirstNonFinite(withBad), SIZE_MAX) << what;
              ASSERT_EQ(withBad.ch, withZero.ch) << what;
            } else {
              const auto withBad = render(value, 0.0);
              const auto withZero = render(0.0, 0.0);
              ASSERT_EQ(FirstNonFinite(withBad), SIZE_MAX) << what;
              ASSERT_EQ(withBad.ch, withZero.ch) << what;
            }
          }
}

// The host's bypass delays the input by the latency, and a sample that is not
// finite as silence, like the engine.
TEST_F(Vst3Engine, HostBypassDelaysANonFiniteSampleAsSilence) {
  constexpr ParamID kHostBypass = 0x10000;
  start(44100);
  plug->inputChanges().add(kHostBypass, 0, 1.0);
  const size_t latency = plug->latencySamples();
  Block<float> in = Music<float>(44100, latency + 2000, 2, 5);
  in.ch[1][700] = std::numeric_limits<float>::quiet_NaN();
  const auto out = run(in, 512);
  for (size_t i = 0; i < in.frames(); ++i)
    for (size_t c = 0; c < 2; ++c) {
      const float expected = i < latency || (c == 1 && i == latency + 700) ? 0.f : in.ch[c][i - latency];
      ASSERT_EQ(out.ch[c][i], expected) << "channel " << c << " at " << i;
    }
}

// A finite input at the edge of float's range overflows the engine's
// arithmetic; the output stays finite, and the plug-in plays normally again
// once the input does.
TEST_F(Vst3Engine, AHugeSineGivesFiniteOutputAndThePluginRecovers) {
  constexpr double kRate = 44100;
  const size_t huge = static_cast<size_t>(kRate), normal = static_cast<size_t>(3 * kRate);
  auto sine = [&](size_t frames, double amp, size_t offset) {
    Block<float> b(2, frames);
    for (size_t i = 0; i < frames; ++i)
      b.ch[0][i] = b.ch[1][i] =
          static_cast<float>(amp * std::sin(2 * kPi * 100 * static_cast<double>(i + offset) / kRate));
    return b;
  };
  start(kRate);
  const auto first = run(sine(huge, 3.4e38, 0), 512);
  EXPECT_EQ(FirstNonFinite(first), SIZE_MAX);
  const auto after = run(sine(normal, 0.5, huge), 512);
  EXPECT_EQ(FirstNonFinite(after), SIZE_MAX);

  fresh();
  start(kRate);
  run(Block<float>(2, huge), 512);
  const auto reference = run(sine(normal, 0.5, huge), 512);

  // The last second: the dry tone and the sub an octave below, as loud as in
  // an instance that never saw the huge input.
  const size_t from = normal - static_cast<size_t>(kRate), to = normal;
  for (double hz : {100.0, 50.0}) {
    const double expected = AmplitudeAt(reference.ch[0], from, to, kRate, hz);
    const double got = AmplitudeAt(after.ch[0], from, to, kRate, hz);
    EXPECT_GT(expected, 0.05) << hz;
    EXPECT_NEAR(20 * std::log10(got / expected), 0.0, 0.5) << hz << " Hz";
  }
}

// --- preparation -----------------------------------------------------------------

// Re-preparing, at another rate or the same, starts the whole engine from
// silence: fed silence afterwards, the plug-in outputs exact silence.
TEST_F(Vst3Engine, PreparationStartsTheEngineFromSilence) {
  const struct {
    double from, to;
  } cases[] = {
      {1000, 44100}, {2000, 192000}, {44100, 192000}, {192000, 44100}, {44100, 44100}, {96000, 22050}};
  for (const auto& c : cases) {
    for (double hpfHz : {10.0, 100.0}) {
      fresh();
      start(c.from);
      set(kOutputHPF, hpfHz);
      set(kFillBelow, 160);
      set(kSubLevel, 10);
      std::mt19937 rng(3);
      std::uniform_real_distribution<float> fullScale(-1.f, 1.f);
      Block<float> loud(2, static_cast<size_t>(c.from));
      for (auto& ch : loud.ch)
        for (float& x : ch)
          x = fullScale(rng);
      run(loud, 256);
      plug->stopProcessing();
      start(c.to);
      const auto out = run(Block<float>(2, static_cast<size_t>(c.to)), 512);
      for (const auto& ch : out.ch)
        for (size_t i = 0; i < ch.size(); ++i)
          ASSERT_EQ(ch[i], 0.f) << c.from << " -> " << c.to << " Hz, HPF " << hpfHz << " Hz, at " << i;
    }
  }
}

// --- sample rates ------------------------------------------------------------------

// At every rate the plug-in accepts, the output high-pass keeps its designed
// gain at the cut-off (its Q, 0.5773) and removes DC, and the sub path stays
// bounded and audible. Input: a tone at the cut-off, DC and noise.
TEST_F(Vst3Engine, FiltersHoldTheirDesignAtEveryRate) {
  const double rates[] = {22050, 44100, 96000, 192000, 384000, 768000, 1400000, 4000000};
  const struct {
    double hpfHz, fillBelowHz;
  } cutoffs[] = {{10, 40}, {11, 50}, {13, 80}, {45, 120}, {100, 160}};
  const double designDb = 20 * std::log10(0.5773);
  for (double rate : rates)
    for (const auto& c : cutoffs) {
      const std::string what = std::to_string(rate) + " Hz, HPF " + std::to_string(c.hpfHz) +
                               " Hz, Fill Below " + std::to_string(c.fillBelowHz) + " Hz";
      // The dry path through the high-pass alone.
      fresh();
      start(rate, 2, kSample32, 8192);
      set(kOutputHPF, c.hpfHz);
      set(kHPF, 1);
      set(kLFE, 0);
      // The output lags by the latency; then the high-pass settles over ten
      // time constants of its slowest pole; then two whole cycles are measured.
      const size_t latency = plug->latencySamples();
      const size_t from = latency + static_cast<size_t>(rate * 12.0 / c.hpfHz);
      const size_t span = static_cast<size_t>(std::lround(2 * rate / c.hpfHz));
      std::mt19937 rng(11);
      std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
      Block<float> in(2, from + span);
      for (size_t i = 0; i < in.frames(); ++i)
        in.ch[0][i] = in.ch[1][i] =
            static_cast<float>(0.3 * std::sin(2 * kPi * c.hpfHz * static_cast<double>(i) / rate) + 0.3) +
            noise(rng);
      const auto dry = run(in, 8192);
      ASSERT_EQ(FirstNonFinite(dry), SIZE_MAX) << what;
      const double gainDb = 20 * std::log10(AmplitudeAt(dry.ch[0], from, from + span, rate, c.hpfHz) / 0.3);
      EXPECT_NEAR(gainDb, designDb, 1.0) << what;
      double mean = 0, peak = 0;
      for (size_t i = from; i < from + span; ++i) {
        mean += dry.ch[0][i];
        peak = std::max(peak, std::fabs(static_cast<double>(dry.ch[0][i])));
      }
      mean /= static_cast<double>(span);
      EXPECT_LT(std::fabs(mean), 0.003) << what << ": DC left of 0.3";
      EXPECT_LT(peak, 1.0) << what;

      // The sub alone, through Fill Below and the sub's high-pass.
      fresh();
      start(rate, 2, kSample32, 8192);
      set(kFillBelow, c.fillBelowHz);
      set(kOutputHPF, c.hpfHz);
      set(kSubSolo, 1);
      const auto sub = run(in, 8192);
      ASSERT_EQ(FirstNonFinite(sub), SIZE_MAX) << what;
      double subPeak = 0, subEnergy = 0;
      for (size_t i = 0; i < sub.frames(); ++i) {
        subPeak = std::max(subPeak, std::fabs(static_cast<double>(sub.ch[0][i])));
        subEnergy += static_cast<double>(sub.ch[0][i]) * sub.ch[0][i];
      }
      EXPECT_LT(subPeak, 4.0) << what;
      EXPECT_GT(subEnergy, 0.0) << what << ": the sub is silent";
    }
}

// --- silence flags -------------------------------------------------------------------

// Each output channel's silence flag says whether its block is all zeros.
// Silence in, silence out; then a tone through the latency; then silence
// until every tail has died away. The flags follow the content throughout.
template <typename T> void CheckSilenceFlags(Vst3Engine& t, int channels) {
  t.fresh();
  t.start(44100, channels, sizeof(T) == 8 ? kSample64 : kSample32);
  const uint64 all = (uint64(1) << channels) - 1;
  constexpr int kBlock = 512;
  std::vector<std::vector<T>> in(static_cast<size_t>(channels), std::vector<T>(kBlock)),
      out(static_cast<size_t>(channels), std::vector<T>(kBlock));
  std::vector<T*> inPtrs, outPtrs;
  for (int c = 0; c < channels; ++c) {
    inPtrs.push_back(in[static_cast<size_t>(c)].data());
    outPtrs.push_back(out[static_cast<size_t>(c)].data());
  }
  bool sawSound = false, silentAgain = false;
  for (int index = 0; index < 200; ++index) {
    const double amp = index >= 20 && index < 60 ? 0.5 : 0.0;
    for (auto& ch : in)
      for (int i = 0; i < kBlock; ++i)
        ch[static_cast<size_t>(i)] =
            static_cast<T>(amp * std::sin(2 * kPi * 220 * (index * kBlock + i) / 44100.0));
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = channels;
    if constexpr (sizeof(T) == 8) {
      inBus.channelBuffers64 = inPtrs.data();
      outBus.channelBuffers64 = outPtrs.data();
    } else {
      inBus.channelBuffers32 = inPtrs.data();
      outBus.channelBuffers32 = outPtrs.data();
    }
    outBus.silenceFlags = amp == 0 ? 0 : all; // the host's stale value
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = sizeof(T) == 8 ? kSample64 : kSample32;
    data.numSamples = kBlock;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    ASSERT_EQ(t.plug->processor()->process(data), kResultOk);

    uint64 expected = 0;
    for (int c = 0; c < channels; ++c) {
      const auto& ch = out[static_cast<size_t>(c)];
      if (std::all_of(ch.begin(), ch.end(), [](T x) { return x == T(0); }))
        expected |= uint64(1) << c;
    }
    ASSERT_EQ(outBus.silenceFlags, expected)
        << sizeof(T) * 8 << "-bit, " << channels << " channels, block " << index;
    if (index < 20) {
      ASSERT_EQ(outBus.silenceFlags, all) << "block " << index;
    }
    sawSound = sawSound || outBus.silenceFlags == 0;
    silentAgain = sawSound && index >= 60 && outBus.silenceFlags == all;
  }
  EXPECT_TRUE(sawSound);
  EXPECT_TRUE(silentAgain) << sizeof(T) * 8 << "-bit, " << channels << " channels: never silent again";
}

TEST_F(Vst3Engine, OutputSilenceFlagsFollowTheBlocks) {
  for (int channels : {2, 1}) {
    CheckSilenceFlags<float>(*this, channels);
    CheckSilenceFlags<double>(*this, channels);
  }
}
} // namespace
