#include "signalsmith-stretch.h"

#include "alloc_counter.h"
#include "signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Shifter = signalsmith::stretch::SignalsmithStretch<float>;
using Signal = std::vector<float>;
constexpr double kRate = 44100;
constexpr int kBlock = 3072;
using measure::kPi;

Signal sine(double freqHz, double amplitude, int len, double rate = kRate, int start = 0) {
  return measure::SineWave<float>(size_t(len), rate, freqHz, amplitude, size_t(start));
}

void add(Signal& x, const Signal& y) {
  for (size_t i = 0; i < x.size(); ++i)
    x[i] += y[i];
}

// Drives the shifter the way the plug-in does: reset, configure with a hop of
// a quarter block, one octave down with a 2 kHz tonality limit, then one call
// per whole block with equal input and output counts.
std::vector<Signal> runShifter(const std::vector<Signal>& input, int block = kBlock, double rate = kRate,
                               double limitHz = 2000, simd::Path path = simd::bestPath()) {
  const int channels = int(input.size());
  const size_t len = input[0].size();
  const size_t blocks = (len + size_t(block) - 1) / size_t(block);
  Shifter shifter;
  shifter.reset();
  shifter.configure(channels, block, block / 4);
  shifter.setTransposeFactor(0.5f, float(limitHz / rate));
  EXPECT_TRUE(shifter.setCodePath(path));
  std::vector<Signal> in(size_t(channels), Signal(blocks * size_t(block), 0.f));
  std::vector<Signal> out = in;
  for (int c = 0; c < channels; ++c)
    std::copy(input[size_t(c)].begin(), input[size_t(c)].end(), in[size_t(c)].begin());
  for (size_t b = 0; b < blocks; ++b) {
    float* ip[2] = {in[0].data() + b * size_t(block),
                    channels > 1 ? in[1].data() + b * size_t(block) : nullptr};
    float* op[2] = {out[0].data() + b * size_t(block),
                    channels > 1 ? out[1].data() + b * size_t(block) : nullptr};
    shifter.process(ip, block, op, block);
  }
  for (auto& o : out)
    o.resize(len);
  return out;
}

Signal runMono(const Signal& x) { return runShifter({x})[0]; }

TEST(SignalsmithStretch, ReportsConfigurationAndOneBlockOfLatency) {
  Shifter s;
  s.reset(); // before any configuration: nothing to do, nothing to break
  for (int block : {3072, 6144, 12288}) {
    s.configure(2, block, block / 4);
    s.setTransposeFactor(0.5f, 2000.f / 96000.f);
    EXPECT_EQ(s.blockSamples(), block);
    EXPECT_EQ(s.intervalSamples(), block / 4);
    EXPECT_EQ(s.inputLatency() + s.outputLatency(), block);
  }
}

// Steady sines: after the first two blocks the output is one tone at exactly
// half the frequency, at the input level, with nothing else in 20-400 Hz.
struct SteadyCase {
  double freqHz;
  double maxCents;
  double maxRestDb;
};

class SteadySine : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SteadySine, HalvesFrequencyKeepsLevelAndStaysClean) {
  const SteadyCase c = GetParam();
  const double amplitude = 0.5;
  const int analysisLen = 16384;
  const int start = 3 * kBlock; // one block of delay, then two whole blocks
  const auto y = runMono(sine(c.freqHz, amplitude, start + analysisLen));
  const double target = c.freqHz / 2;
  const auto tone = measure::FitTone(y.data() + start, analysisLen, target * 0.9, target * 1.1, kRate);
  const double err = measure::Cents(tone.freqHz, target);
  const double levelDb = 20 * std::log10(tone.amplitude / amplitude);
  const double rest = measure::RestDb(y.data() + start, analysisLen, {tone.freqHz}, 20, 400, kRate);
  RecordProperty("cents", std::to_string(err));
  RecordProperty("levelDb", std::to_string(levelDb));
  RecordProperty("restDb", std::to_string(rest));
  EXPECT_LE(std::fabs(err), c.maxCents) << c.freqHz << " Hz";
  EXPECT_LE(std::fabs(levelDb), 0.5) << c.freqHz << " Hz";
  EXPECT_LE(rest, c.maxRestDb) << c.freqHz << " Hz";
}

// Bin spacing at 3072 / 44.1 kHz is 14.36 Hz: the table mixes frequencies on,
// between and near the edge of bins.
INSTANTIATE_TEST_SUITE_P(
    FortyToFourHundredHz, SteadySine,
    ::testing::Values(SteadyCase{40, 15, -40}, SteadyCase{45.3, 15, -40}, SteadyCase{51.7, 15, -40},
                      SteadyCase{57.4, 15, -40}, SteadyCase{60, 5, -50}, SteadyCase{64.6, 5, -50},
                      SteadyCase{71.8, 5, -50}, SteadyCase{80, 5, -50}, SteadyCase{93.3, 5, -50},
                      SteadyCase{110, 5, -50}, SteadyCase{123.47, 5, -50}, SteadyCase{150.7, 5, -50},
                      SteadyCase{164.8, 5, -50}, SteadyCase{200, 5, -50}, SteadyCase{222.1, 5, -50},
                      SteadyCase{261.63, 5, -50}, SteadyCase{301.5, 5, -50}, SteadyCase{349.2, 5, -50},
                      SteadyCase{400, 5, -50}));

// Frame-to-frame wobble in a tone's estimate (from its own negative-
// frequency image, say) mixes it with the hop rate (57.4 Hz here): lines
// beside the output. None may come within 60 dB of the tone.
TEST(SignalsmithStretch, SteadySinesCarryNoHopRateLines) {
  const int analysisLen = 65536, start = 3 * kBlock;
  for (double freq :
       {40.0, 45.3, 50.0, 53.0, 55.0, 62.0, 68.0, 80.0, 93.3, 123.47, 165.0, 240.0, 325.0, 400.0}) {
    const auto y = runMono(sine(freq, 0.5, start + analysisLen));
    const double other = measure::OtherLineDb(y.data() + start, analysisLen, {freq / 2}, 5, 400, kRate);
    RecordProperty("otherLineDb" + std::to_string(int(freq)), std::to_string(other));
    EXPECT_LE(other, -60.0) << freq << " Hz";
  }
}

// Exponential sweep 55 -> 220 Hz over 4 s against half the input frequency at
// the same latency-aligned moment.
TEST(SignalsmithStretch, FollowsSlowSweepWithinCents) {
  const double seconds = 4, f0 = 55, f1 = 220;
  const int len = int(seconds * kRate) + 2 * kBlock;
  const double k = std::log(f1 / f0) / seconds;
  Signal x(static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) {
    const double t = std::min(i / kRate, seconds);
    const double phase = 2 * kPi * f0 * (std::exp(k * t) - 1) / k +
                         (i / kRate > seconds ? 2 * kPi * f1 * (i / kRate - seconds) : 0);
    x[size_t(i)] = float(0.5 * std::sin(phase));
  }
  const auto y = runMono(x);
  const int win = 4096;
  std::vector<double> errors;
  for (int centre = kBlock + int(0.25 * kRate); centre + win / 2 < kBlock + int(seconds * kRate);
       centre += 512) {
    const double tIn = double(centre - kBlock) / kRate;
    const double expected = 0.5 * f0 * std::exp(k * tIn);
    const auto tone =
        measure::FitTone(y.data() + centre - win / 2, win, expected * 0.85, expected * 1.15, kRate);
    errors.push_back(std::fabs(measure::Cents(tone.freqHz, expected)));
  }
  std::sort(errors.begin(), errors.end());
  const double median = errors[errors.size() / 2];
  const double p95 = errors[size_t(double(errors.size()) * 0.95)];
  RecordProperty("medianCents", std::to_string(median));
  RecordProperty("p95Cents", std::to_string(p95));
  EXPECT_LE(median, 10.0);
  EXPECT_LE(p95, 25.0);
}

// Above the tonality limit the spectrum may be shifted rather than scaled,
// but a tone still comes out as one clean tone at its level, lower than it
// went in. With no limit, every frequency is halved exactly.
TEST(SignalsmithStretch, TonesAboveTheLimitStayCleanAndNoLimitHalvesAll) {
  const int analysisLen = 8192, start = 3 * kBlock;
  for (double limitHz : {2000.0, 0.0}) {
    SCOPED_TRACE("limit " + std::to_string(limitHz));
    const auto y = runShifter({sine(3000, 0.5, start + analysisLen)}, kBlock, kRate, limitHz)[0];
    const auto tone = measure::FitTone(y.data() + start, analysisLen, 1000, 2990, kRate);
    EXPECT_NEAR(20 * std::log10(tone.amplitude / 0.5), 0, 0.5);
    const double rest = measure::RestDb(y.data() + start, analysisLen, {tone.freqHz}, 20, 4000, kRate);
    RecordProperty(limitHz > 0 ? "restDbLimited" : "restDbUnlimited", std::to_string(rest));
    EXPECT_LE(rest, -40.0);
    if (limitHz == 0.0) {
      EXPECT_LE(std::fabs(measure::Cents(tone.freqHz, 1500)), 5.0);
    }
  }
}

TEST(SignalsmithStretch, ChordKeepsBothNotes) {
  const int analysisLen = 16384, start = 3 * kBlock;
  Signal x = sine(110, 0.4, start + analysisLen);
  add(x, sine(165, 0.4, start + analysisLen));
  const auto y = runMono(x);
  const auto low = measure::FitTone(y.data() + start, analysisLen, 50, 60, kRate);
  const auto high = measure::FitTone(y.data() + start, analysisLen, 77, 88, kRate);
  EXPECT_LE(std::fabs(measure::Cents(low.freqHz, 55)), 10.0);
  EXPECT_LE(std::fabs(measure::Cents(high.freqHz, 82.5)), 10.0);
  EXPECT_NEAR(20 * std::log10(low.amplitude / 0.4), 0, 1.0);
  EXPECT_NEAR(20 * std::log10(high.amplitude / 0.4), 0, 1.0);
  const double rest =
      measure::RestDb(y.data() + start, analysisLen, {low.freqHz, high.freqHz}, 20, 400, kRate);
  RecordProperty("restDb", std::to_string(rest));
  EXPECT_LE(rest, -35.0);
}

// Equal-level chords with notes 20 Hz or more apart, several within the
// width of one analysis lobe: every note comes out at half its frequency and
// at its level, and nothing else in 5-400 Hz comes within 60 dB.
class CloseChord : public ::testing::TestWithParam<std::vector<double>> {};

TEST_P(CloseChord, EveryNoteResolvedAndNothingElse) {
  const auto& notes = GetParam();
  const double amplitude = 0.3;
  // 0.67 Hz resolution: lines a few hertz beside a note are caught too.
  const int analysisLen = 65536, start = 3 * kBlock;
  Signal x(size_t(start + analysisLen), 0.f);
  for (double f : notes)
    add(x, sine(f, amplitude, start + analysisLen));
  const auto y = runMono(x);
  const float* out = y.data() + start;
  std::vector<double> wanted;
  std::vector<double> levelsDb;
  for (double f : notes) {
    const auto tone = measure::FitTone(out, analysisLen, f / 2 - 2, f / 2 + 2, kRate);
    EXPECT_LE(std::fabs(measure::Cents(tone.freqHz, f / 2)), 5.0) << f << " Hz";
    levelsDb.push_back(20 * std::log10(tone.amplitude / amplitude));
    wanted.push_back(f / 2);
  }
  const double strongest = *std::max_element(levelsDb.begin(), levelsDb.end());
  RecordProperty("weakestDb",
                 std::to_string(*std::min_element(levelsDb.begin(), levelsDb.end()) - strongest));
  for (size_t i = 0; i < notes.size(); ++i)
    EXPECT_GE(levelsDb[i], strongest - 1.5) << notes[i] << " Hz";
  const double other = measure::OtherLineDb(out, analysisLen, wanted, 5, 400, kRate);
  RecordProperty("otherLineDb", std::to_string(other));
  EXPECT_LE(other, -60.0);
}

INSTANTIATE_TEST_SUITE_P(TwentyHertzApartOrMore, CloseChord,
                         ::testing::Values(std::vector<double>{82.5, 110, 146.8},
                                           std::vector<double>{55, 73.4, 98},
                                           std::vector<double>{98, 123.5, 146.8},
                                           std::vector<double>{110, 165}));

// A bass note under a kick that restarts every half second: the transients
// must not be read as loud near-cancelling notes. The output never exceeds
// the sum of the input's amplitudes (what an octave down of each can add up
// to), by more than a little.
TEST(SignalsmithStretch, BassUnderAKickStaysWithinTheInputsAmplitudes) {
  const int len = int(3 * kRate);
  for (double bassHz : {82.41, 110.0}) {
    Signal x(size_t(len), 0.f);
    for (int i = 0; i < len; ++i) {
      const int beat = i % int(kRate / 2);
      const double t = beat / kRate;
      x[size_t(i)] = float(0.3 * std::sin(2 * kPi * bassHz * i / kRate) +
                           0.5 * std::exp(-12 * t) * std::sin(2 * kPi * 60 * t));
    }
    const auto y = runMono(x);
    float peak = 0;
    for (float v : y)
      peak = std::max(peak, std::fabs(v));
    RecordProperty("peak" + std::to_string(int(bassHz)), std::to_string(peak));
    EXPECT_LT(peak, 1.1f * (0.3f + 0.5f)) << bassHz << " Hz";
  }
}

TEST(SignalsmithStretch, StereoChannelsAreIndependent) {
  const int analysisLen = 16384, start = 3 * kBlock, len = start + analysisLen;
  // Same signal on both channels: bit-identical output.
  std::mt19937 rng(4242);
  std::normal_distribution<float> noise(0.f, 0.05f);
  Signal x = sine(98, 0.3, len);
  for (auto& v : x)
    v += noise(rng);
  const auto same = runShifter({x, x});
  EXPECT_TRUE(same[0] == same[1]);
  // Mono processing of the same signal matches too.
  EXPECT_TRUE(runMono(x) == same[0]);

  // Different tones: each comes out at half its own frequency, with no trace
  // of the other channel's.
  const auto diff = runShifter({sine(100, 0.5, len), sine(150, 0.5, len)});
  const double expected[2] = {50, 75}, other[2] = {75, 50};
  for (int c = 0; c < 2; ++c) {
    const float* y = diff[size_t(c)].data() + start;
    const auto tone = measure::FitTone(y, analysisLen, expected[c] * 0.9, expected[c] * 1.1, kRate);
    EXPECT_LE(std::fabs(measure::Cents(tone.freqHz, expected[c])), 5.0) << "channel " << c;
    const auto w = measure::BlackmanHarris(analysisLen);
    const double leak =
        std::abs(measure::Dtft(y, w, other[c], kRate)) / std::abs(measure::Dtft(y, w, tone.freqHz, kRate));
    EXPECT_LT(20 * std::log10(leak + 1e-30), -60.0) << "channel " << c;
  }
}

// A tone burst comes out one block later; nothing appears long before it.
TEST(SignalsmithStretch, BurstOnsetIsOneBlockLateWithoutLongPreEcho) {
  for (auto [freq, onset] : {std::pair<double, int>{110, 10000},
                             {110, 10192},
                             {110, 10450},
                             {110, 11111},
                             {45, 12345},
                             {45, 10300},
                             {300, 10000},
                             {300, 11500}}) {
    SCOPED_TRACE("tone " + std::to_string(freq) + " Hz, onset " + std::to_string(onset));
    const double amplitude = 0.5;
    const int len = onset + 6 * kBlock;
    const auto y = runMono(sine(freq, amplitude, len, kRate, onset));
    // Envelope: demodulate at the output frequency, average over one period (centred).
    const double fOut = freq / 2;
    const int period = int(std::lround(kRate / fOut));
    std::vector<double> env(y.size(), 0.0);
    double accRe = 0, accIm = 0;
    std::vector<double> re(y.size()), im(y.size());
    for (size_t i = 0; i < y.size(); ++i) {
      re[i] = y[i] * std::cos(2 * kPi * fOut * double(i) / kRate);
      im[i] = y[i] * std::sin(2 * kPi * fOut * double(i) / kRate);
    }
    for (size_t i = 0; i < y.size(); ++i) {
      accRe += re[i];
      accIm += im[i];
      if (i >= size_t(period)) {
        accRe -= re[i - size_t(period)];
        accIm -= im[i - size_t(period)];
        env[i - size_t(period / 2)] = 2 * std::hypot(accRe, accIm) / period;
      }
    }
    const double steady = env[size_t(onset + kBlock + 2 * kBlock)];
    EXPECT_NEAR(steady, amplitude, amplitude * 0.06);
    size_t half = 0;
    while (half < env.size() && env[half] < 0.5 * steady)
      ++half;
    const int delay = int(half) - onset;
    const std::string tag = std::to_string(int(freq)) + "Hz" + std::to_string(onset);
    RecordProperty("delay" + tag, std::to_string(delay));
    EXPECT_NEAR(delay, kBlock, 100);
    // Raw output more than 1000 samples before the onset stays 60 dB down.
    float early = 0;
    for (int i = 0; i < int(half) - 1000; ++i)
      early = std::max(early, std::fabs(y[size_t(i)]));
    RecordProperty("earlyDb" + tag, std::to_string(20 * std::log10(early / steady + 1e-30)));
    EXPECT_LT(early, 0.001 * steady);
  }
}

TEST(SignalsmithStretch, HigherRatesKeepTheOneBlockDelayAndPitch) {
  for (auto [rate, block] : {std::pair<double, int>{96000, 6144}, {192000, 12288}}) {
    SCOPED_TRACE("rate " + std::to_string(rate));
    const int analysisLen = 32768, start = 3 * block;
    const auto y = runShifter({sine(110, 0.5, start + analysisLen, rate)}, block, rate)[0];
    const auto tone = measure::FitTone(y.data() + start, analysisLen, 50, 60, rate);
    EXPECT_LE(std::fabs(measure::Cents(tone.freqHz, 55)), 5.0);
    EXPECT_NEAR(20 * std::log10(tone.amplitude / 0.5), 0, 0.5);
  }
}

TEST(SignalsmithStretch, ResetSilencesAndUnconfiguredChannelsAreUntouched) {
  Shifter s;
  s.configure(1, kBlock, kBlock / 4);
  s.setTransposeFactor(0.5f, 2000.f / float(kRate));
  const auto tone = sine(110, 0.5, kBlock * 3);
  Signal out(kBlock), guardIn(kBlock, 1.f), guardOut(kBlock, 7.f);
  for (int b = 0; b < 3; ++b) {
    float* ip[2] = {const_cast<float*>(tone.data()) + b * kBlock, guardIn.data()};
    float* op[2] = {out.data(), guardOut.data()};
    s.process(ip, kBlock, op, kBlock);
  }
  float peak = 0;
  for (float v : out)
    peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.3f);
  for (float v : guardOut)
    ASSERT_EQ(v, 7.f); // second channel never written

  s.reset();
  Signal silence(kBlock, 0.f);
  float* ip[1] = {silence.data()};
  float* op[1] = {out.data()};
  s.process(ip, kBlock, op, kBlock);
  for (float v : out)
    ASSERT_EQ(v, 0.f);

  // Counts other than one block are not processed: silence out, no damage.
  Signal shortOut(100, 5.f);
  float* sop[1] = {shortOut.data()};
  s.process(ip, 100, sop, 100);
  for (float v : shortOut)
    ASSERT_EQ(v, 0.f);
}

// Digital silence after music: once the last frame that saw the music has
// played out (one block of delay plus one of window), the output is exact
// zeros until the first frame that sees the music again, on both channels;
// the music afterwards plays as before.
TEST(SignalsmithStretch, DigitalSilenceGivesExactSilence) {
  const int len = 16 * kBlock;
  Signal music = sine(98, 0.4, len);
  add(music, sine(131, 0.2, len));
  Signal gap = music;
  std::fill(gap.begin() + 3 * kBlock, gap.begin() + 8 * kBlock, 0.f);
  const auto out = runShifter({gap, gap});
  for (int c = 0; c < 2; ++c) {
    for (int i = 5 * kBlock; i < 8 * kBlock; ++i)
      ASSERT_EQ(out[size_t(c)][size_t(i)], 0.f) << "channel " << c << " at " << i;
    // Six blocks: the 65.5 Hz note stays outside the measuring window's main lobe.
    const auto tone = measure::FitTone(out[size_t(c)].data() + 10 * kBlock, 6 * kBlock, 44, 54, kRate);
    EXPECT_NEAR(20 * std::log10(tone.amplitude / 0.4), 0, 0.5);
  }
}

TEST(SignalsmithStretch, ProcessAndChannelSwitchAllocateNothing) {
  // The counter does see allocations.
  AllocCounter::start();
  auto probe = std::make_unique<std::vector<float>>(16);
  EXPECT_GE(AllocCounter::stop(), 2u);
  probe.reset();

  Shifter s;
  s.reset();
  s.configure(1, kBlock, kBlock / 4);
  s.setTransposeFactor(0.5f, 2000.f / float(kRate));
  std::mt19937 rng(777);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  Signal l(kBlock), r(kBlock), ol(kBlock), orr(kBlock);
  float* ip[2] = {l.data(), r.data()};
  float* op[2] = {ol.data(), orr.data()};
  for (int round = 0; round < 4; ++round) {
    for (auto& v : l)
      v = dist(rng);
    for (auto& v : r)
      v = dist(rng);
    AllocCounter::start();
    s.process(ip, kBlock, op, kBlock);
    s.reset();
    s.configure(round % 2 ? 1 : 2, kBlock, kBlock / 4);
    s.setTransposeFactor(0.5f, 2000.f / float(kRate));
    s.process(ip, kBlock, op, kBlock);
    EXPECT_EQ(AllocCounter::stop(), 0u) << "round " << round;
  }
}

} // namespace

// Input at the edge of float's range overflows the analysis. The shifter
// outputs silence instead of infinities and starts again from silence: from
// the next block on it plays exactly as one that was fed silence.
TEST(SignalsmithStretch, AnOverflowRestartsFromSilence) {
  const int len = 8 * kBlock;
  Signal music = sine(110, 0.5, len);
  add(music, sine(233, 0.2, len));
  Signal huge = music, quiet = music;
  for (int i = 0; i < 2 * kBlock; ++i) {
    huge[size_t(i)] = i < kBlock ? float(3.4e38 * std::sin(2 * kPi * 100 * i / kRate)) : 0.f;
    quiet[size_t(i)] = 0.f;
  }
  for (int channels : {1, 2}) {
    const auto got = runShifter(std::vector<Signal>(size_t(channels), huge));
    const auto expected = runShifter(std::vector<Signal>(size_t(channels), quiet));
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < len; ++i)
        ASSERT_TRUE(std::isfinite(got[size_t(c)][size_t(i)])) << channels << " channels, at " << i;
      for (int i = kBlock; i < len; ++i)
        ASSERT_EQ(got[size_t(c)][size_t(i)], expected[size_t(c)][size_t(i)])
            << channels << " channels, at " << i;
    }
  }
}

// The AVX2 build of the loops gives what the baseline gives, on material
// that takes every branch: a bass line under a kick, a close chord, noise
// bursts, digital silence and a tone above the tonality limit.
TEST(SignalsmithStretch, CodePathsGiveTheSameOutput) {
  if (!simd::supports(simd::Path::Avx2Fma))
    GTEST_SKIP() << "this processor has no AVX2 with FMA";
  const int len = int(4 * kRate);
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> white(-1.f, 1.f);
  std::vector<Signal> x(2, Signal(size_t(len), 0.f));
  const double notes[4] = {41.2, 55.0, 49.0, 61.7};
  double phase = 0;
  for (int i = 0; i < len; ++i) {
    const double t = i / kRate, beat = std::fmod(t, 0.5);
    phase += 2 * kPi * notes[int(t / 0.25) % 4] / kRate;
    const double kick =
        0.6 * std::exp(-beat * 18) * std::sin(2 * kPi * (45 * beat + 2 * (1 - std::exp(-beat * 30))));
    const double burst = std::fmod(t + 0.25, 0.5) < 0.1 ? 0.2 : 0.01;
    x[0][size_t(i)] = float(0.3 * std::sin(phase) + 0.1 * std::sin(2 * phase) + kick + burst * white(rng));
    const bool gap = t > 2.0 && t < 2.6;
    x[1][size_t(i)] = gap ? 0.f
                          : float(0.2 * (std::sin(2 * kPi * 82.5 * t) + std::sin(2 * kPi * 110 * t) +
                                         std::sin(2 * kPi * 146.8 * t)) +
                                  0.1 * std::sin(2 * kPi * 3000 * t) + 0.02 * white(rng));
  }
  const auto base = runShifter(x, kBlock, kRate, 2000, simd::Path::Baseline);
  const auto avx2 = runShifter(x, kBlock, kRate, 2000, simd::Path::Avx2Fma);
  for (int c = 0; c < 2; ++c) {
    double signal = 0, diff = 0;
    for (size_t i = 0; i < size_t(len); ++i) {
      signal += double(base[size_t(c)][i]) * base[size_t(c)][i];
      const double d = double(avx2[size_t(c)][i]) - base[size_t(c)][i];
      diff += d * d;
    }
    ASSERT_GT(signal, 0.0);
    const double db = diff > 0 ? 10 * std::log10(diff / signal) : -400.0;
    RecordProperty("differenceDb" + std::to_string(c), std::to_string(db));
    EXPECT_LE(db, -140.0) << "channel " << c;
  }
}
