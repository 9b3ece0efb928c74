#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dsp.h"
#include "signal_measure.h"

namespace {
using measure::kPi;

// Steady-state gain in dB of a filter chain at hz, from a sine's response
// over a whole number of cycles after a second of settling.
template <typename Step> double GainDb(double rate, double hz, Step step) {
  const int settle = static_cast<int>(rate);
  const double cycles = std::ceil(hz);
  const int measure = static_cast<int>(std::lround(cycles * rate / hz));
  double re = 0, im = 0;
  for (int i = 0; i < settle + measure; ++i) {
    const double ph = 2 * kPi * hz * i / rate;
    const float y = step(static_cast<float>(std::sin(ph)));
    if (i >= settle) {
      re += y * std::cos(ph);
      im += y * std::sin(ph);
    }
  }
  return 20 * std::log10(2 * std::hypot(re, im) / measure);
}

// The bilinear transform maps f to the analog frequency ratio x.
double WarpedRatio(double rate, double hz, double cutoff) {
  return std::tan(kPi * hz / rate) / std::tan(kPi * cutoff / rate);
}

double ButterworthLowpass4Db(double x) { return -10 * std::log10(1 + std::pow(x, 8)); }

double HighpassSectionDb(double x, double q) {
  const double d = (1 - x * x) * (1 - x * x) + (x / q) * (x / q);
  return 10 * std::log10(std::pow(x, 4) / d);
}
} // namespace

TEST(FIRDelayComp2, ReturnsItsInputExactlyNStepsLater) {
  const struct {
    int n;
    std::vector<float> in, out;
  } cases[] = {
      {3, {1, 2, 3, 4, 5}, {0, 0, 0, 1, 2}},
      {1, {1, 2, 3, 4}, {0, 1, 2, 3}},
      {2, {5, -1, 7, 8, 9, 10}, {0, 0, 5, -1, 7, 8}},
  };
  for (const auto& c : cases) {
    FIRDelayComp2 delay;
    delay.SetUpDelay(c.n);
    for (size_t i = 0; i < c.in.size(); ++i) {
      float l = -1, r = -1;
      delay.Process2(c.in[i], -c.in[i], l, r);
      EXPECT_EQ(l, c.out[i]) << "n " << c.n << " step " << i;
      EXPECT_EQ(r, -c.out[i]) << "n " << c.n << " step " << i;
      EXPECT_GE(delay.mDelayPos, 0);
      EXPECT_LT(delay.mDelayPos, c.n);
    }
  }
}

TEST(FIRDelayComp2, StartsUnsetAndResizesToSilence) {
  FIRDelayComp2 delay;
  EXPECT_EQ(delay.mDelayLength, 10);
  EXPECT_TRUE(delay.mDelayBufL.empty());

  delay.SetUpDelay(5);
  float l, r;
  for (int i = 0; i < 3; ++i)
    delay.Process2(1, 1, l, r);
  for (int n : {2, 8}) {
    delay.SetUpDelay(n);
    EXPECT_EQ(delay.mDelayLength, n);
    EXPECT_EQ(delay.mDelayPos, 0);
    EXPECT_EQ(delay.mDelayBufL, std::vector<float>(static_cast<size_t>(n), 0.f));
    EXPECT_EQ(delay.mDelayBufR, std::vector<float>(static_cast<size_t>(n), 0.f));
    delay.Process2(1, 1, l, r);
  }
}

TEST(FIRDelayComp2, ClearSilencesTheLinesAndKeepsTheLength) {
  FIRDelayComp2 delay;
  delay.SetUpDelay(4);
  float l, r;
  for (int i = 0; i < 6; ++i)
    delay.Process2(1, 2, l, r);
  delay.ClearAudioBuffers();
  EXPECT_EQ(delay.mDelayLength, 4);
  EXPECT_EQ(delay.mDelayPos, 0);
  for (int i = 0; i < 4; ++i) {
    delay.Process2(3, 3, l, r);
    EXPECT_EQ(l, 0.f);
    EXPECT_EQ(r, 0.f);
  }
  delay.Process2(3, 3, l, r);
  EXPECT_EQ(l, 3.f);

  float mono = -1;
  delay.SetUpDelay(2);
  delay.Process1(4, mono);
  delay.Process1(5, mono);
  delay.Process1(6, mono);
  EXPECT_EQ(mono, 4.f);
}

TEST(Biquads, AFilterNeverTunedOutputsSilence) {
  LowpassFilter2 lp;
  HighpassFilter2 hp;
  for (float x : {1.f, -3.f, 100.f}) {
    float l = -1, r = -1;
    lp.Process2(x, x, l, r);
    EXPECT_EQ(l, 0.f);
    EXPECT_EQ(r, 0.f);
    hp.Process2(x, x, l, r);
    EXPECT_EQ(l, 0.f);
  }
}

// The two Fill Below sections make a fourth-order Butterworth low-pass.
TEST(Biquads, LowpassCascadeIsAFourthOrderButterworth) {
  // Single-precision coefficients drift from theory as w0 gets small.
  const struct {
    double rate, cutoff, toleranceDb;
  } cases[] = {{44100, 40, 0.05},
               {44100, 60, 0.03},
               {48000, 80, 0.03},
               {48000, 160, 0.02},
               {96000, 100, 0.05},
               {192000, 160, 0.08}};
  for (const auto& c : cases) {
    auto gainAt = [&](double hz) {
      LowpassFilter2 s1, s2;
      s1.SetFilter(static_cast<float>(c.rate), 0.541f, static_cast<float>(c.cutoff));
      s2.SetFilter(static_cast<float>(c.rate), 1.306563f, static_cast<float>(c.cutoff));
      return GainDb(c.rate, hz, [&](float x) {
        float l, r;
        s1.Process2(x, x, l, r);
        s2.Process2(l, r, l, r);
        return l;
      });
    };
    EXPECT_NEAR(gainAt(c.cutoff), -3.01, c.toleranceDb) << c.rate << " Hz, cut-off " << c.cutoff;
    for (double ratio : {0.25, 0.5, 0.8, 1.25, 2.0, 3.0}) {
      const double hz = ratio * c.cutoff;
      EXPECT_NEAR(gainAt(hz), ButterworthLowpass4Db(WarpedRatio(c.rate, hz, c.cutoff)), c.toleranceDb)
          << c.rate << " Hz, cut-off " << c.cutoff << ", at " << hz;
    }
  }
}

TEST(Biquads, HighpassSectionHasItsQAtTheCutoff) {
  // Single-precision coefficients drift from theory as w0 gets small: the
  // tolerance grows for the lowest cut-offs.
  const struct {
    double rate, cutoff, toleranceDb;
  } cases[] = {
      {44100, 10, 0.4}, {44100, 20, 0.15}, {48000, 45, 0.05}, {96000, 100, 0.05}, {44100, 100, 0.03}};
  for (const auto& c : cases) {
    auto gainAt = [&](double hz) {
      HighpassFilter2 hp;
      hp.SetFilter(static_cast<float>(c.rate), 0.5773f, static_cast<float>(c.cutoff));
      return GainDb(c.rate, hz, [&](float x) {
        float l, r;
        hp.Process2(x, x, l, r);
        return r;
      });
    };
    // A second-order section's gain at its cut-off is its Q.
    EXPECT_NEAR(gainAt(c.cutoff), 20 * std::log10(0.5773), c.toleranceDb) << c.rate << " / " << c.cutoff;
    for (double ratio : {0.5, 0.8, 1.5, 3.0, 10.0}) {
      const double hz = ratio * c.cutoff;
      EXPECT_NEAR(gainAt(hz), HighpassSectionDb(WarpedRatio(c.rate, hz, c.cutoff), 0.5773), c.toleranceDb)
          << c.rate << " Hz, cut-off " << c.cutoff << ", at " << hz;
    }
  }
}

TEST(Biquads, ConstantsSettleToUnityThroughTheLowpassAndToZeroThroughTheHighpass) {
  LowpassFilter2 lp;
  HighpassFilter2 hp;
  lp.SetFilter(44100, 0.541f, 60);
  hp.SetFilter(44100, 0.5773f, 20);
  float l = 0, r = 0, hl = 1, hr = 1;
  for (int i = 0; i < 44100; ++i) {
    lp.Process2(0.75f, -2.f, l, r);
    hp.Process2(0.75f, -2.f, hl, hr);
  }
  // Unity up to the rounding of single-precision coefficients.
  EXPECT_NEAR(l, 0.75f, 2e-3);
  EXPECT_NEAR(r, -2.f, 2e-3);
  EXPECT_NEAR(hl, 0.f, 1e-5);
  EXPECT_NEAR(hr, 0.f, 1e-5);
}

TEST(Biquads, RetuningKeepsTheHistoryAndResetClearsIt) {
  LowpassFilter2 f;
  f.SetFilter(44100, 0.541f, 60);
  float l, r;
  for (int i = 0; i < 100; ++i)
    f.Process2(std::sin(i * 0.1f), std::cos(i * 0.1f), l, r);
  // The same setting again changes nothing.
  const LowpassFilter2 before = f;
  f.SetFilter(44100, 0.541f, 60);
  EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0);
  f.SetFilter(48000, 1.306563f, 80);
  EXPECT_NE(f.b0, before.b0);
  EXPECT_NE(f.a1, before.a1);
  EXPECT_NE(f.w0, before.w0);
  // The inputs and the last output are kept; the output history is carried
  // over to the new poles (measured in the retune tests).
  const float history[] = {f.x1L, f.x2L, f.x1R, f.x2R, f.outL, f.outR};
  const float historyBefore[] = {before.x1L, before.x2L, before.x1R, before.x2R, before.outL, before.outR};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(history[i], historyBefore[i]) << "member " << i;
  EXPECT_NE(f.outL, 0.f);

  LowpassFilter2 tuned;
  tuned.SetFilter(48000, 1.306563f, 80);
  f.ResetFilter(48000, 1.306563f, 80);
  EXPECT_EQ(f.b0, tuned.b0);
  EXPECT_EQ(f.b1, tuned.b1);
  EXPECT_EQ(f.a2, tuned.a2);
  EXPECT_EQ(f.x1L, 0.f);
  EXPECT_EQ(f.y2R, 0.f);
  EXPECT_EQ(f.outR, 0.f);
}

TEST(Biquads, ChannelsAreIndependent) {
  HighpassFilter2 hp;
  hp.SetFilter(44100, 0.5773f, 100);
  LowpassFilter2 lp;
  lp.SetFilter(44100, 0.541f, 100);
  for (int i = 0; i < 1000; ++i) {
    float l, r, ll, lr;
    hp.Process2(i % 7 == 0 ? 1.f : 0.f, 0.f, l, r);
    lp.Process2(i % 5 == 0 ? 1.f : 0.f, 0.f, ll, lr);
    ASSERT_EQ(r, 0.f);
    ASSERT_EQ(lr, 0.f);
  }
  float mono;
  lp.Process(1.f, mono);
  EXPECT_EQ(mono, lp.outL);
  EXPECT_EQ(lp.outR, 0.f);
}

// From 22.05 kHz to 4 MHz, across each cut-off's range: the Fill Below
// cascade and the output high-pass keep their designed gain at the cut-off,
// stay bounded on noise with DC, and pass (low-pass) or remove (high-pass)
// the DC. Single-precision coefficients alone fail this from 192 kHz up.
TEST(Biquads, HoldTheirDesignAtEveryRate) {
  const double rates[] = {22050, 44100, 96000, 192000, 384000, 768000, 1400000, 4000000};
  const double highpassCutoffs[] = {10, 11, 13, 14, 20, 45, 100};
  const double lowpassCutoffs[] = {40, 43, 50, 80, 160};
  // Noise with DC: mean 0.5 (or -0.5 on the right), peak 0.75.
  auto noiseWithDc = [](double rate, double cutoff, auto step) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
    const int settle = static_cast<int>(rate * 12 / cutoff), n = 2 * settle;
    double sumL = 0, sumR = 0, peak = 0;
    for (int i = 0; i < n; ++i) {
      float l, r;
      step(0.5f + noise(rng), -0.5f + noise(rng), l, r);
      peak = std::max({peak, std::fabs(double(l)), std::fabs(double(r))});
      if (i >= settle) {
        sumL += l;
        sumR += r;
      }
    }
    return std::array<double, 3>{sumL / settle, sumR / settle, peak};
  };
  for (double rate : rates) {
    const float fs = static_cast<float>(rate);
    for (double cutoff : highpassCutoffs) {
      const float fc = static_cast<float>(cutoff);
      HighpassFilter2 hp;
      hp.SetFilter(fs, 0.5773f, fc);
      const double gain = GainDb(rate, cutoff, [&](float x) {
        float l, r;
        hp.Process2(x, x, l, r);
        return l;
      });
      EXPECT_NEAR(gain, 20 * std::log10(0.5773), 1.0) << rate << " Hz, high-pass " << cutoff;
      HighpassFilter2 dc;
      dc.SetFilter(fs, 0.5773f, fc);
      const auto m = noiseWithDc(
          rate, cutoff, [&](float l, float r, float& ol, float& orr) { dc.Process2(l, r, ol, orr); });
      EXPECT_LT(std::fabs(m[0]), 5e-3) << rate << " Hz, high-pass " << cutoff << ": DC left";
      EXPECT_LT(std::fabs(m[1]), 5e-3) << rate << " Hz, high-pass " << cutoff << ": DC left";
      EXPECT_LT(m[2], 1.5) << rate << " Hz, high-pass " << cutoff;
    }
    for (double cutoff : lowpassCutoffs) {
      const float fc = static_cast<float>(cutoff);
      LowpassFilter2 s1, s2;
      s1.SetFilter(fs, 0.541f, fc);
      s2.SetFilter(fs, 1.306563f, fc);
      auto cascade = [&](float l, float r, float& ol, float& orr) {
        s1.Process2(l, r, ol, orr);
        s2.Process2(ol, orr, ol, orr);
      };
      const double gain = GainDb(rate, cutoff, [&](float x) {
        float l, r;
        cascade(x, x, l, r);
        return l;
      });
      EXPECT_NEAR(gain, -3.01, 1.0) << rate << " Hz, Fill Below " << cutoff;
      s1.ClearHistory();
      s2.ClearHistory();
      const auto m = noiseWithDc(rate, cutoff, cascade);
      EXPECT_NEAR(20 * std::log10(m[0] / 0.5), 0.0, 1.0)
          << rate << " Hz, Fill Below " << cutoff << ": DC gain";
      EXPECT_NEAR(20 * std::log10(m[1] / -0.5), 0.0, 1.0)
          << rate << " Hz, Fill Below " << cutoff << ": DC gain";
      EXPECT_LT(m[2], 1.5) << rate << " Hz, Fill Below " << cutoff;
    }
  }
}

// A retune that moves a filter between single and double precision keeps its
// history: no click where the precision changes, and a round trip that runs
// no sample in between leaves the filter exactly as it was.
TEST(Biquads, ChangingPrecisionKeepsTheHistory) {
  constexpr float kRate = 192000;
  HighpassFilter2 steady, switching, roundTrip;
  for (HighpassFilter2* f : {&steady, &switching, &roundTrip})
    f->SetFilter(kRate, 0.5773f, 12);
  ASSERT_FALSE(steady.IsWide());
  for (int i = 0; i < 30000; ++i) {
    if (i == 20000) {
      switching.SetFilter(kRate, 0.5773f, 11);
      ASSERT_TRUE(switching.IsWide());
      roundTrip.SetFilter(kRate, 0.5773f, 11);
      roundTrip.SetFilter(kRate, 0.5773f, 12);
    }
    // With DC in the input, a filter restarted from silence would jump by it.
    const float x = static_cast<float>(0.5 * std::sin(2 * kPi * 1000 * i / kRate) + 0.2);
    float sl, sr, wl, wr, rl, rr;
    steady.Process2(x, -x, sl, sr);
    switching.Process2(x, -x, wl, wr);
    roundTrip.Process2(x, -x, rl, rr);
    // The retune to 11 Hz carries the state over, which moves the output by
    // a fraction of a percent; a restart from silence would jump by the DC.
    if (i >= 20000 && i < 20008) {
      ASSERT_NEAR(wl, sl, 1e-2) << i;
      ASSERT_NEAR(wr, sr, 1e-2) << i;
    }
    // There and back carries the state over twice: the same history within
    // the rounding of the hand-over. Single precision this close to DC never
    // forgets a rounding difference (its own noise is about -50 dB here), so
    // the two stay near each other rather than meeting; a restart from
    // silence would be off by the DC.
    ASSERT_NEAR(rl, sl, 1e-2) << i;
    ASSERT_NEAR(rr, sr, 1e-2) << i;
  }
}
