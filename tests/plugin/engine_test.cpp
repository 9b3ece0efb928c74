// The sub-bass engine measured through the plug-in's audio path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "plugin_harness.h"
#include "signal_measure.h"

using test::MakePlugin;

using test::SetValue;
using test::Stereo;

namespace {
// Fixed seed so every noise input is the same on each run; the tests add small offsets to it to
// get different but repeatable signals.
constexpr uint32_t kSeed = 20261212;

// Dominant frequency in [lo, hi] Hz, 0.5 Hz resolution.
double PeakFrequency(const std::vector<double>& x, size_t from, size_t to, double rate, double lo,
                     double hi) {
  // Starting bestAmp at -1 lets the first scanned frequency win even when every amplitude is zero.
  // If lo is above hi the loop never runs and lo is returned.
  double best = lo, bestAmp = -1;
  for (double hz = lo; hz <= hi; hz += 0.5) {
    const double a = test::AmplitudeAt(x, from, to, rate, hz);
    // Strict greater-than keeps the lower frequency on a tie, so a flat spectrum reports the
    // bottom of the range.
    if (a > bestAmp) {
      bestAmp = a;
      best = hz;
    }
  }
  return best;
}

Stereo Burst(size_t n, double rate, double hz, size_t start, size_t length) {
  Stereo s(n);
  for (size_t i = 0; i < length && start + i < n; ++i) {
    // Raised-cosine envelope: zero at the burst's first sample, peak 0.5 at its middle, back
    // towards zero at its end, so the burst has no step that would smear its energy centroid.
    const double env =
        0.5 - 0.5 * std::cos(2 * test::kPi * static_cast<double>(i) / static_cast<double>(length));
    // The sine's phase restarts at zero at the burst's start, and samples past n are dropped
    // rather than written.
    s.l[start + i] = s.r[start + i] =
        0.5 * env * std::sin(2 * test::kPi * hz * static_cast<double>(i) / rate);
  }
  return s;
}

// With the high-pass, the LFE and the sub solo all off, the output is the input delayed by the
// latency and scaled by the trim, as the dry-path test checks sample by sample.
void DryOnly(Umbergrove& plug) {
  SetValue(plug, kHPF, 0);
  SetValue(plug, kLFE, 0);
  SetValue(plug, kSubSolo, 0);
}
} // namespace

TEST(EngineLatency, BypassReturnsTheInputExactlyOneLatencyLater) {
  for (double rate : {44100.0, 48000.0}) {
    auto plug = MakePlugin(rate);
    const int latency = plug->GetLatency();
    // The latency is a fixed sample count per rate, so the bypass check below can index the input
    // directly.
    EXPECT_EQ(latency, rate == 44100.0 ? 8349 : 8544);
    SetValue(*plug, kBypass, 1);
    SetValue(*plug, kOutputTrim, -6); // bypass skips trim and high-pass
    const Stereo in = test::Noise(static_cast<size_t>(latency) + 6000, kSeed);
    const Stereo out = test::Run(*plug, in, 1000);
    for (size_t i = 0; i < in.size(); ++i) {
      const bool delayed = i >= static_cast<size_t>(latency);
      // The expected value goes through float because the delay line stores single precision: the
      // output must equal the float-rounded input exactly, and be zero during the first latency
      // samples.
      const double wantL = delayed ? static_cast<float>(in.l[i - static_cast<size_t>(latency)]) : 0.0;
      const double wantR = delayed ? static_cast<float>(in.r[i - static_cast<size_t>(latency)]) : 0.0;
      ASSERT_EQ(out.l[i], wantL) << rate << " Hz, sample " << i;
      ASSERT_EQ(out.r[i], wantR) << rate << " Hz, sample " << i;
    }
  }
}

TEST(EngineLatency, DryPathWithoutSwitchesIsTheDelayedInputTimesTrim) {
  auto plug = MakePlugin();
  DryOnly(*plug);
  SetValue(*plug, kOutputTrim, -6);
  const float trim = plug->GetTrimGain();
  const Stereo in = test::Noise(12000, kSeed + 1);
  const Stereo out = test::Run(*plug, in, 777);
  for (size_t i = 8349; i < in.size(); ++i) {
    // Product is formed in float, trim times float-rounded input, matching the engine's
    // arithmetic, so exact equality holds.
    ASSERT_EQ(out.l[i], static_cast<double>(trim * static_cast<float>(in.l[i - 8349]))) << i;
    ASSERT_EQ(out.r[i], static_cast<double>(trim * static_cast<float>(in.r[i - 8349]))) << i;
  }
}

TEST(EngineBlocks, OutputDoesNotDependOnTheHostsBlockSize) {
  const Stereo in = test::Noise(30000, kSeed + 2);
  auto reference = MakePlugin();
  SetValue(*reference, kSubStereoMode, 1);
  // Sent from the UI as well as by SetValue so both paths agree on stereo mode before the
  // reference render.
  reference->SendParameterValueFromUI(kSubStereoMode, 1.0);
  const Stereo want = test::Run(*reference, in, 512);
  ASSERT_GT(test::Rms(want.l, 20000, 30000), 0.01);

  // Block schedules that include a single frame, odd sizes and blocks larger than the usual 512;
  // each must give output bit-identical to the 512-frame reference.
  const std::vector<int> schedules[] = {{1, 7, 64, 441, 1000}, {4096}, {3000, 13, 2048, 5000}, {64}};
  for (const auto& blocks : schedules) {
    auto plug = MakePlugin();
    SetValue(*plug, kSubStereoMode, 1);
    plug->SendParameterValueFromUI(kSubStereoMode, 1.0);
    const Stereo got = test::Run(*plug, in, blocks);
    ASSERT_EQ(got.l, want.l) << "first block " << blocks[0];
    ASSERT_EQ(got.r, want.r) << "first block " << blocks[0];
  }
}

TEST(EngineBlocks, AnEmptyBlockChangesNothingAudible) {
  const Stereo in = test::Noise(20000, kSeed + 3);
  auto a = MakePlugin();
  auto b = MakePlugin();
  SetValue(*a, kLFETiming, 30);
  SetValue(*b, kLFETiming, 30);
  const Stereo want = test::Run(*a, in, 500);

  Stereo got(in.size());
  for (size_t pos = 0; pos < in.size(); pos += 500) {
    const double* ins[] = {in.l.data() + pos, in.r.data() + pos};
    double* outs[] = {got.l.data() + pos, got.r.data() + pos};
    // An empty block before every real one must leave no trace: no glide step, no buffer movement,
    // so the output equals the plain 500-frame run exactly.
    b->Process(ins, outs, 0);
    b->Process(ins, outs, 500);
  }
  EXPECT_EQ(got.l, want.l);
  EXPECT_EQ(got.r, want.r);
}

TEST(EngineSub, IsAnOctaveBelowTheInput) {
  const double rate = 44100;
  for (double hz : {80.0, 110.0, 150.0}) {
    auto plug = MakePlugin(rate);
    SetValue(*plug, kFillBelow, 160);
    SetValue(*plug, kSubSolo, 1);
    const Stereo in = test::Sine(static_cast<size_t>(2.5 * rate), rate, hz, 0.5);
    const Stereo out = test::Run(*plug, in, 512);
    const size_t from = static_cast<size_t>(1.5 * rate), to = static_cast<size_t>(2.5 * rate);
    // The search runs to 1.5 times the input, so it would find the input tone itself if the sub
    // let it through; the peak must sit within 0.5 Hz of hz / 2.
    EXPECT_NEAR(PeakFrequency(out.l, from, to, rate, 20, 1.5 * hz), hz / 2, 0.5) << hz;
    const double sub = test::AmplitudeAt(out.l, from, to, rate, hz / 2);
    EXPECT_GT(sub, 0.1) << hz;
    // The input frequency must be at least 20 dB below the sub, for example under 0.01 when the
    // sub at 55 Hz is 0.1.
    EXPECT_LT(test::AmplitudeAt(out.l, from, to, rate, hz), 0.1 * sub) << hz;
    EXPECT_EQ(out.l, out.r) << "mono sub on both channels";
  }
}

// Chords a bass or a low guitar plays, notes 20 Hz and more apart at equal
// level: the sub carries each note an octave down, within 1.5 dB and 5 cents,
// and no other line within 60 dB.
TEST(EngineSub, CloseChordsComeOutNoteForNote) {
  const double rate = 44100;
  for (const std::vector<double>& notes : {std::vector<double>{82.5, 110, 146.8},
                                           std::vector<double>{55, 73.4, 98},
                                           std::vector<double>{98, 123.5, 146.8},
                                           std::vector<double>{110, 165}}) {
    auto plug = MakePlugin(rate);
    SetValue(*plug, kFillBelow, 160);
    SetValue(*plug, kSubSolo, 1);
    SetValue(*plug, kHPF, 0);
    // The first second is left out to let the engine settle; 65536 samples are then measured.
    const size_t start = size_t(rate), len = 65536;
    Stereo in(start + len);
    for (double hz : notes) {
      const Stereo tone = test::Sine(in.size(), rate, hz, 0.25);
      for (size_t i = 0; i < in.size(); ++i)
        in.l[i] = in.r[i] += tone.l[i];
    }
    const Stereo out = test::Run(*plug, in, 512);
    const std::vector<float> y(out.l.begin() + long(start), out.l.end());
    std::vector<double> wanted, levels;
    double worstCents = 0;
    for (double hz : notes) {
      // Each note's sub is fitted in a 4 Hz window around half its frequency, for example 53 to 57
      // Hz for 110 Hz.
      const auto tone = measure::FitTone(y.data(), int(len), hz / 2 - 2, hz / 2 + 2, rate);
      const double cents = std::fabs(measure::Cents(tone.freqHz, hz / 2));
      worstCents = std::max(worstCents, cents);
      EXPECT_LE(cents, 5.0) << hz;
      wanted.push_back(hz / 2);
      levels.push_back(20 * std::log10(tone.amplitude));
    }
    const double strongest = *std::max_element(levels.begin(), levels.end());
    // Recorded properties go into the test report under keys made from the first note's whole
    // hertz, for example worstCents82.
    RecordProperty("worstCents" + std::to_string(int(notes[0])), std::to_string(worstCents));
    RecordProperty("weakestDb" + std::to_string(int(notes[0])),
                   std::to_string(*std::min_element(levels.begin(), levels.end()) - strongest));
    for (size_t i = 0; i < notes.size(); ++i)
      EXPECT_GE(levels[i], strongest - 1.5) << notes[i];
    // Any other line found between 5 and 400 Hz must stay 60 dB under the wanted sub notes.
    const double other = measure::OtherLineDb(y.data(), int(len), wanted, 5, 400, rate);
    RecordProperty("otherLineDb" + std::to_string(int(notes[0])), std::to_string(other));
    EXPECT_LE(other, -60.0) << notes[0];
  }
}

TEST(EngineSub, LinesUpWithTheDryAtZeroTimingAndMovesWithIt) {
  const double rate = 44100;
  const size_t n = static_cast<size_t>(2.5 * rate);
  const Stereo in = Burst(n, rate, 100, static_cast<size_t>(0.4 * rate), static_cast<size_t>(0.5 * rate));

  auto dryPlug = MakePlugin(rate);
  DryOnly(*dryPlug);
  const double dryCentre = test::EnergyCentroid(test::Run(*dryPlug, in).l);

  auto subCentre = [&](double timingMs) {
    auto plug = MakePlugin(rate);
    SetValue(*plug, kFillBelow, 160);
    SetValue(*plug, kHPF, 0);
    SetValue(*plug, kSubSolo, 1);
    SetValue(*plug, kLFETiming, timingMs);
    // A fresh preparation starts at the target without a glide.
    plug->Prepare(rate, 4096, 2, 2);
    return test::EnergyCentroid(test::Run(*plug, in).l);
  };
  const double atZero = subCentre(0);
  // Only the low-pass's group delay (a few ms) separates the two.
  EXPECT_NEAR(atZero - dryCentre, 0.0, 0.008 * rate);
  // Timing moves the delay by rate times milliseconds over 1000 around a centre of 2205: +20 ms
  // gives 2205 + 882 = 3087, and -30 ms gives 2205 - 1323 = 882.
  EXPECT_NEAR(subCentre(20) - atZero, 3087 - 2205, 3.0);
  EXPECT_NEAR(subCentre(-30) - atZero, 882 - 2205, 3.0);
}

TEST(EngineSub, MonoHostConfigurationFeedsTheFirstInput) {
  const double rate = 48000;
  auto plug = MakePlugin(rate, 1);
  SetValue(*plug, kSubSolo, 1);
  SetValue(*plug, kFillBelow, 160);
  const Stereo in = test::Sine(static_cast<size_t>(2.5 * rate), rate, 120, 0.5);
  Stereo out(in.size());
  for (size_t pos = 0; pos < in.size(); pos += 480) {
    // A single input and output pointer: the mono configuration reads only the first channel.
    const double* ins[] = {in.l.data() + pos};
    double* outs[] = {out.l.data() + pos};
    plug->Process(ins, outs, 480);
  }
  EXPECT_FALSE(plug->GetStereoInput());
  EXPECT_EQ(plug->GetStretchChannels(), 1);
  const size_t from = static_cast<size_t>(1.2 * rate), to = in.size();
  // A 120 Hz input should produce a 60 Hz sub peak.
  EXPECT_NEAR(PeakFrequency(out.l, from, to, rate, 20, 200), 60, 0.5);
}

TEST(EngineSub, StereoModeKeepsTheChannelsApart) {
  const double rate = 44100;
  // Left carries a 0.5 sine and right is silent, so stereo mode must leave the right output
  // silent.
  const Stereo in = test::Sine(static_cast<size_t>(2.5 * rate), rate, 110, 0.5, 0.0); // right silent
  const size_t from = static_cast<size_t>(1.2 * rate), to = in.size();

  auto stereo = MakePlugin(rate);
  SetValue(*stereo, kSubSolo, 1);
  SetValue(*stereo, kFillBelow, 160);
  // Host automation alone: the engine derives the channel count itself.
  SetValue(*stereo, kSubStereoMode, 1);
  const Stereo s = test::Run(*stereo, in, 512);
  EXPECT_EQ(stereo->GetStretchChannels(), 2);
  const double stereoLeft = test::AmplitudeAt(s.l, from, to, rate, 55);
  EXPECT_GT(stereoLeft, 0.1);
  EXPECT_LT(test::Rms(s.r, from, to), 1e-6);

  auto mono = MakePlugin(rate);
  SetValue(*mono, kSubSolo, 1);
  SetValue(*mono, kFillBelow, 160);
  const Stereo m = test::Run(*mono, in, 512);
  EXPECT_EQ(m.l, m.r);
  // The mean of the two inputs: half the left input.
  EXPECT_NEAR(test::AmplitudeAt(m.l, from, to, rate, 55) / stereoLeft, 0.5, 0.05);
}

TEST(EngineSub, PolarityLevelAndSoloSwitches) {
  const double rate = 44100;
  const Stereo in = test::Noise(static_cast<size_t>(1.5 * rate), kSeed + 4);
  auto render = [&](auto&& setUp) {
    auto plug = MakePlugin(rate);
    SetValue(*plug, kSubSolo, 1);
    setUp(*plug);
    return test::Run(*plug, in, 512);
  };
  // Every render starts from a fresh plug-in with solo on, so the outputs differ only in the one
  // switch changed.
  const Stereo normal = render([](Umbergrove&) {});
  const Stereo inverted = render([](Umbergrove& p) { SetValue(p, kSubPolarity, 1); });
  ASSERT_GT(test::Rms(normal.l, 9000, normal.size()), 0.001);
  for (size_t i = 0; i < normal.size(); ++i)
    ASSERT_EQ(inverted.l[i], -normal.l[i]) << i;

  const Stereo soloNoLfe = render([](Umbergrove& p) { SetValue(p, kLFE, 0); });
  EXPECT_EQ(soloNoLfe.l, normal.l);

  const Stereo louder = render([](Umbergrove& p) { SetValue(p, kSubLevel, 6); });
  // +6 dB is a gain of 10^(6/20) = 1.99526; the RMS skips the first 9000 samples.
  EXPECT_NEAR(test::Rms(louder.l, 9000, in.size()) / test::Rms(normal.l, 9000, in.size()), 1.99526, 1e-3);

  const Stereo trimmed = render([](Umbergrove& p) { SetValue(p, kOutputTrim, -6); });
  // -6 dB trim is 10^(-6/20) = 0.50119, applied to the solo sub as well.
  EXPECT_NEAR(test::Rms(trimmed.l, 9000, in.size()) / test::Rms(normal.l, 9000, in.size()), 0.50119, 1e-3);
}

TEST(EngineSub, OutputHighpassActsOnTheDryPath) {
  const double rate = 44100;
  Stereo in(static_cast<size_t>(rate));
  std::fill(in.l.begin(), in.l.end(), 0.5);
  std::fill(in.r.begin(), in.r.end(), 0.5);
  auto plug = MakePlugin(rate);
  SetValue(*plug, kLFE, 0);
  const Stereo out = test::Run(*plug, in);
  // The constant 0.5 input is removed by the end of one second.
  EXPECT_LT(std::fabs(out.l.back()), 1e-3) << "a constant is removed";
  // Ten samples after the latency the step has only just arrived, so most of the 0.5 is still
  // there.
  EXPECT_GT(std::fabs(out.l[8349 + 10]), 0.4) << "the step gets through at first";
}

TEST(EngineGlide, MovesInWholeSamplesAcrossOneBlock) {
  auto plug = MakePlugin(44100);
  double silence[64] = {};
  const double* ins[] = {silence, silence};
  double out[2][64];
  double* outs[] = {out[0], out[1]};
  // At 44100 Hz the timing centre is 2205 samples, 50 ms.
  ASSERT_EQ(plug->GetLFEDelayCurrent(), 2205);

  SetValue(*plug, kLFETiming, 0.03);
  // 0.03 ms is 1.323 samples, which puts the target at 2206.
  ASSERT_EQ(plug->GetLFEDelayTarget(), 2206);
  plug->Process(ins, outs, 41);
  EXPECT_EQ(plug->GetLFEDelayCurrent(), 2205) << "41 x (1/41) stays below 1 in float";
  plug->Process(ins, outs, 64);
  EXPECT_EQ(plug->GetLFEDelayCurrent(), 2206);

  SetValue(*plug, kLFETiming, 50);
  plug->Process(ins, outs, 1);
  // A one-frame block jumps straight to the target: 50 ms adds 2205 to give 4410.
  EXPECT_EQ(plug->GetLFEDelayCurrent(), 4410) << "one frame jumps at once";
  SetValue(*plug, kLFETiming, -50);
  plug->Process(ins, outs, 0);
  EXPECT_EQ(plug->GetLFEDelayCurrent(), 4410) << "no frames, no glide";
  plug->Process(ins, outs, 64);
  // -50 ms takes off the full 2205 samples, reaching 0 within one 64-frame block.
  EXPECT_EQ(plug->GetLFEDelayCurrent(), 0);
}

TEST(EngineGlide, TopTimingStaysInsideTheRingAtHalfIntegerCentres) {
  const double rate = 22050;
  auto plug = MakePlugin(rate);
  SetValue(*plug, kSubSolo, 1);
  // At 22050 Hz, 50 ms is 1102.5 samples, not a whole number; the delay must come to rest on the
  // ring's last index and the output must stay finite.
  SetValue(*plug, kLFETiming, 50);
  const Stereo in = test::Sine(static_cast<size_t>(2 * rate), rate, 100, 0.5);
  const Stereo out = test::Run(*plug, in, 300);
  EXPECT_EQ(plug->GetLFEDelayCurrent(), plug->GetLFEDelayLen() - 1);
  for (double v : out.l)
    ASSERT_TRUE(std::isfinite(v));
}

#if defined(__SSE__)
TEST(EngineDenormals, FlushedInsideTheBlockAndTheHostsFlagsRestored) {
  auto plug = MakePlugin();
  DryOnly(*plug);
  Stereo in(9000);
  // 1e-40 lies below the smallest normal float, so single-precision processing sees a subnormal.
  std::fill(in.l.begin(), in.l.end(), 1e-40); // subnormal as a float
  std::fill(in.r.begin(), in.r.end(), 1e-40);

  const unsigned int entry = _mm_getcsr();
  // Each setting of the 0x8040 control bits, cleared, both set and one set, must be found
  // unchanged after processing.
  for (unsigned int hostFlags : {0u, 0x8040u, 0x8000u}) {
    _mm_setcsr((entry & ~0x8040u) | hostFlags);
    const Stereo out = test::Run(*plug, in, 3000);
    EXPECT_EQ(_mm_getcsr() & 0x8040u, hostFlags);
    // Sample 8500 is past the latency, so it carries the trimmed input, which must be flushed to
    // zero whatever the host's flags.
    EXPECT_EQ(out.l[8500], 0.0) << "the trim's product is flushed";
  }
  // The entry control word is put back so later tests run with the flags they started with.
  _mm_setcsr(entry);
}
#endif
