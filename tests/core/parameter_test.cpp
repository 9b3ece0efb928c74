/*
 * These tests check IParam's mapping between normalised 0..1 positions and real values for linear,
 * power-curve and exponential shapes. They also cover clamping, enum rounding, rejection of
 * non-finite input, defaults, and display text. Each test builds a fresh IParam with InitDouble or
 * InitEnum and reads it back through FromNormalized, ToNormalized, Set, SetNormalized and the
 * display calls. InitWithShape picks the shape from a case table, so one loop covers all three.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "IPlugParameter.h"

using iplug::IParam;

namespace {
// Each case has its own tolerance, because the power-curve results are matched only to a few
// thousandths.
struct ShapeCase {
  const char* what;
  double minVal, maxVal;
  int shape; // 0 linear, 1 power curve 0.735, 2 exponential
  double normalized;
  double expectedValue;
  double tolerance;
};

// Every case starts at its minimum. Linear and power use step 0.1, exponential step 1.
void InitWithShape(IParam& param, const ShapeCase& c) {
  if (c.shape == 0)
    param.InitDouble("p", c.minVal, c.minVal, c.maxVal, 0.1, "", 0, "", IParam::ShapeLinear());
  else if (c.shape == 1)
    param.InitDouble("p", c.minVal, c.minVal, c.maxVal, 0.1, "", 0, "", IParam::ShapePowCurve(0.735));
  else
    param.InitDouble("p", c.minVal, c.minVal, c.maxVal, 1.0, "", 0, "", IParam::ShapeExp());
}
} // namespace

TEST(IParamShapes, MapNormalisedPositionsToTheRealRange) {
  // Power values fit min + range * n^0.735: 0.5^0.735 is about 0.6008, and -15 + 25*0.6008 is
  // about 0.02. The exponential middle is the geometric mean: sqrt(40*160) = 80 and sqrt(10*100)
  // is about 31.62.
  const ShapeCase cases[] = {
      {"linear middle", -50, 50, 0, 0.5, 0.0, 1e-12},
      {"linear bottom", -6, 6, 0, 0.0, -6.0, 1e-12},
      {"linear top", -6, 6, 0, 1.0, 6.0, 1e-12},
      {"power middle", -15, 10, 1, 0.5, 0.02, 0.005},
      {"power at 0 dB", -15, 10, 1, 0.4991, 0.0, 0.005},
      {"power bottom", -15, 10, 1, 0.0, -15.0, 1e-12},
      {"power top", -15, 10, 1, 1.0, 10.0, 1e-12},
      {"exp middle 40-160", 40, 160, 2, 0.5, 80.0, 1e-9},
      {"exp middle 10-100", 10, 100, 2, 0.5, 31.6227766, 1e-6},
      {"exp bottom", 10, 100, 2, 0.0, 10.0, 1e-9},
      {"exp top", 10, 100, 2, 1.0, 100.0, 1e-9},
  };
  for (const ShapeCase& c : cases) {
    IParam param;
    InitWithShape(param, c);
    EXPECT_NEAR(param.FromNormalized(c.normalized), c.expectedValue, c.tolerance) << c.what;
    // SetNormalized returns true when it accepts a finite position, and Value() must then agree
    // with FromNormalized.
    ASSERT_TRUE(param.SetNormalized(c.normalized)) << c.what;
    EXPECT_NEAR(param.Value(), c.expectedValue, c.tolerance) << c.what;
  }
}

TEST(IParamShapes, RoundTripThroughNormalisedValues) {
  const ShapeCase shapes[] = {
      {"linear", -50, 50, 0, 0, 0, 0},
      {"power", -15, 10, 1, 0, 0, 0},
      {"exp", 40, 160, 2, 0, 0, 0},
      {"exp from zero", 0, 100, 2, 0, 0, 0},
  };
  for (const ShapeCase& c : shapes) {
    IParam param;
    InitWithShape(param, c);
    // Twenty-one evenly spaced positions, including 0 and 1, for each shape; these include a range
    // that starts at 0.
    for (int k = 0; k <= 20; ++k) {
      const double n = k / 20.0;
      EXPECT_NEAR(param.ToNormalized(param.FromNormalized(n)), n, 1e-9) << c.what << " at " << n;
    }
  }
}

TEST(IParamShapes, NormalisedValuesOutsideZeroToOneAreClamped) {
  IParam param;
  param.InitDouble("p", 60, 40, 160, 1, "Hz", 0, "", IParam::ShapeExp());
  // Positions are clamped before mapping: 1.7 gives the maximum of 160 and -3 the minimum of 40.
  // ToNormalized clamps too.
  param.SetNormalized(1.7);
  EXPECT_DOUBLE_EQ(param.Value(), 160.0);
  param.SetNormalized(-3);
  EXPECT_DOUBLE_EQ(param.Value(), 40.0);
  EXPECT_DOUBLE_EQ(param.ToNormalized(1000.0), 1.0);
  EXPECT_DOUBLE_EQ(param.ToNormalized(-5.0), 0.0);
}

TEST(IParamValues, EnumeratedValuesRoundHalvesAwayFromZeroBeforeTheClamp) {
  IParam param;
  param.InitEnum("Sub Mode", 0, 2, "", 0, "", "Mono", "Stereo");
  EXPECT_EQ(param.Type(), IParam::kTypeEnum);
  EXPECT_TRUE(param.GetStepped());

  const struct {
    double in;
    double out;
  } cases[] = {{1.7, 1}, {0.4, 0}, {0.5, 1}, {0.49999, 0}, {-0.5, 0}, {-3, 0}, {2.5, 1}, {1.0, 1}};
  for (const auto& c : cases) {
    param.Set(c.in);
    EXPECT_EQ(param.Value(), c.out) << "set " << c.in;
  }
  // The normalised value is scaled to 0..1 over the two items and then rounded, so 0.5 gives item
  // 1 and 0.49 gives item 0.
  param.SetNormalized(0.5);
  EXPECT_EQ(param.Value(), 1.0);
  param.SetNormalized(0.49);
  EXPECT_EQ(param.Value(), 0.0);
}

TEST(IParamValues, DoubleValuesAreClampedButNotStepped) {
  IParam param;
  param.InitDouble("Output Trim", 0, -6, 6, 0.1, "dB");
  // The 0.1 step affects only the display precision, not the stored value.
  param.Set(1.234567);
  EXPECT_DOUBLE_EQ(param.Value(), 1.234567);
  param.Set(-20);
  EXPECT_DOUBLE_EQ(param.Value(), -6.0);
}

TEST(IParamValues, ValuesThatAreNotFiniteKeepThePreviousValue) {
  IParam param;
  param.InitDouble("p", 20, 10, 100, 1, "Hz", 0, "", IParam::ShapeExp());
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double v : bad) {
    // Both setters return false on NaN or infinity, and the earlier 20 Hz stays.
    EXPECT_FALSE(param.Set(v));
    EXPECT_FALSE(param.SetNormalized(v));
    EXPECT_DOUBLE_EQ(param.Value(), 20.0);
  }
}

TEST(IParamValues, DefaultIsTheStartingValue) {
  IParam param;
  param.InitDouble("Fill Below", 60, 40, 160, 1, "Hz", 0, "", IParam::ShapeExp());
  EXPECT_DOUBLE_EQ(param.Value(), 60.0);
  // The default's normalised value goes through the exponential shape: log(60/40)/log(160/40),
  // about 0.2925.
  EXPECT_NEAR(param.GetDefault(true), std::log(60.0 / 40.0) / std::log(4.0), 1e-12);
  param.Set(100);
  param.SetToDefault();
  EXPECT_DOUBLE_EQ(param.Value(), 60.0);
}

TEST(IParamDisplay, NumbersUseTheStepsPrecisionAndItemsTheirText) {
  IParam trim, fill, lfe, bypass;
  trim.InitDouble("Output Trim", 0, -6, 6, 0.1, "dB");
  fill.InitDouble("Fill Below", 60, 40, 160, 1, "Hz", 0, "", IParam::ShapeExp());
  lfe.InitDouble("LFE Timing", 0, -50, 50, 0.1, "mS");
  bypass.InitEnum("Bypass", 0, 2, "", 0, "", "Process", "Bypassed");

  // The precision follows the step: 0.1 gives one decimal and 1 gives none.
  EXPECT_EQ(trim.GetDisplayPrecision(), 1);
  EXPECT_EQ(fill.GetDisplayPrecision(), 0);

  WDL_String text;
  trim.Set(-1.5);
  trim.GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "-1.5 dB");
  trim.GetDisplay(text);
  EXPECT_STREQ(text.Get(), "-1.5");

  fill.Set(45);
  fill.GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "45 Hz");
  fill.Set(60.4);
  fill.GetDisplay(text);
  // At precision 0, 60.4 is shown as "60".
  EXPECT_STREQ(text.Get(), "60");

  // A value just below zero shows as zero, without a sign.
  lfe.Set(-0.01);
  lfe.GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "0.0 mS");

  bypass.GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "Process");
  bypass.Set(1);
  bypass.GetDisplayWithLabel(text);
  EXPECT_STREQ(text.Get(), "Bypassed");
  // With the last argument false, the enum shows its number rather than its item text.
  bypass.GetDisplay(1.0, true, text, false);
  EXPECT_STREQ(text.Get(), "1");

  // StringToValue maps item text back to its index and parses plain numbers.
  EXPECT_EQ(bypass.StringToValue("Bypassed"), 1.0);
  EXPECT_EQ(bypass.StringToValue("Process"), 0.0);
  EXPECT_EQ(trim.StringToValue("-2.5"), -2.5);
}

TEST(IParamDisplay, NormalisedDisplayMapsThroughTheShape) {
  IParam hpf;
  hpf.InitDouble("Output HPF", 20, 10, 100, 1, "Hz", 0, "", IParam::ShapeExp());
  WDL_String text;
  // Normalised 0.5 on the exponential 10..100 range is about 31.62, shown as "32" at precision 0.
  hpf.GetDisplay(0.5, true, text);
  EXPECT_STREQ(text.Get(), "32");
}
