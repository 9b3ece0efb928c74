// The spectrum display: its drawing, probed in real renders, and its
// analysis, measured on signals of known spectra.

#include <cmath>

#include "editor_test_util.h"

using namespace edtest;

namespace {
constexpr double kTwoPi = 6.283185307179586;
const IRECT kBounds(38, 34, 384, 206);

// The display alone on an offscreen editor.
struct Display {
  iplug::IEditorDelegate dlg{1};
  IGraphicsOffscreen g{dlg, 400, 450, 60, 1.f};
  IVSpectrumControl* s;
  Display() {
    g.OpenWindow(nullptr);
    // The layout's own style for the display.
    const IVStyle style = SpectrumStyle();
    s = static_cast<IVSpectrumControl*>(
        g.AttachControl(new IVSpectrumControl(kBounds, "IVSpectrumControl", style), kSpectrumControlTag));
    g.RedrawIfDirty();
  }
  // Flags and bin spacing set, curves unchanged (block length 0 holds them).
  void SetFlags(bool lfeOn, bool subSolo) {
    std::vector<float> silent(4096, 0.f);
    s->UpdateDisplay(silent, silent, 0, 44100.f, 4096, lfeOn, 0, subSolo);
    g.RedrawIfDirty();
  }
  float YFor(float v) const { return kBounds.B - kBounds.H() * v; }
};

enum class Seen { Nothing, Red, YellowOverRed, Yellow };

Seen Classify(const IColor& c) {
  if (c.R > 200 && c.G < 60 && c.B < 60)
    return Seen::Red;
  if (c.R > 230 && c.G > 140 && c.G < 215 && c.B < 60)
    return Seen::YellowOverRed;
  if (c.R > 150 && std::abs(c.R - c.G) < 20 && c.B < 90)
    return Seen::Yellow;
  return Seen::Nothing;
}

// Rings holding a cosine of amplitude amp at bin k of an n-point analysis,
// the newest sample at writePos; the window is centred on the frame.
std::vector<float> Cosine(int n, int writePos, double k, double amp) {
  std::vector<float> ring(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    ring[static_cast<size_t>((writePos + i) % n)] = static_cast<float>(amp * std::cos(kTwoPi * k * i / n));
  return ring;
}
} // namespace

TEST(SpectrumDisplay, ANewDisplayDrawsBothCurvesFlatAtATenth) {
  Display d;
  for (const float hz : {30.f, 100.f, 700.f}) {
    SCOPED_TRACE(hz);
    const int x = static_cast<int>(d.s->XForHz(hz));
    const int y = static_cast<int>(d.YFor(0.1f));
    EXPECT_EQ(Classify(d.g.GetPixel(x, y)), Seen::YellowOverRed) << Str(d.g.GetPixel(x, y));
    EXPECT_EQ(Classify(d.g.GetPixel(x, y - 4)), Seen::Nothing);
    EXPECT_EQ(Classify(d.g.GetPixel(x, y + 4)), Seen::Nothing);
  }
  // Frame white, field black beside the curves, right of the band.
  const IColor frame = d.g.GetPixel(200, 34);
  EXPECT_TRUE(frame.R == frame.G && frame.G == frame.B && frame.R > 100) << Str(frame);
  EXPECT_EQ(d.g.GetPixel(200, 111), COLOR_BLACK);
}

TEST(SpectrumDisplay, WhichCurvesAreDrawn) {
  struct Case {
    bool lfeOn, subSolo;
    Seen seen;
  } cases[] = {
      {true, false, Seen::YellowOverRed},
      {false, false, Seen::Yellow},
      {true, true, Seen::Red},
      {false, true, Seen::Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lfeOn) + " " + std::to_string(c.subSolo));
    Display d;
    d.SetFlags(c.lfeOn, c.subSolo);
    EXPECT_EQ(d.s->GetShowSub(), c.lfeOn);
    EXPECT_EQ(d.s->GetSubOnly(), c.subSolo);
    const IColor px = d.g.GetPixel(static_cast<int>(d.s->XForHz(200.f)), static_cast<int>(d.YFor(0.1f)));
    EXPECT_EQ(Classify(px), c.seen) << Str(px);
  }
}

TEST(SpectrumDisplay, TheBandEndsAndTheMarkerStandsAtFillBelow) {
  for (const float hz : {40.f, 80.f, 160.f, 60.f}) {
    SCOPED_TRACE(hz);
    Display d;
    d.s->SetFillBelowPos((std::log2(hz) - d.s->GetLog2MinFreq()) / 6.f);
    d.s->SetDirty(false);
    d.g.RedrawIfDirty();
    const float x = kBounds.L + kBounds.W() * d.s->GetFillBelowPos();
    const int y = 111; // clear of the grid's rows and the curves
    const IColor band = d.g.GetPixel(static_cast<int>(x) - 6, y);
    const IColor marker = d.g.GetPixel(static_cast<int>(std::lround(x)), y);
    const IColor beyond = d.g.GetPixel(static_cast<int>(x) + 6, y);
    EXPECT_GT(band.R, 40);
    EXPECT_LT(band.G, band.R / 2);
    EXPECT_GT(marker.R, band.R);
    EXPECT_EQ(beyond, COLOR_BLACK);
  }
}

TEST(SpectrumDisplay, ClicksAndHoveringChangeNothing) {
  Display d;
  d.g.EnableMouseOver(true);
  d.g.OnMouseOver(200, 100, IMouseMod());
  d.g.OnMouseDown(200, 100, IMouseMod(true));
  d.g.OnMouseUp(200, 100, IMouseMod(true));
  d.g.OnMouseOut();
  EXPECT_FALSE(d.s->IsDirty());
  EXPECT_FALSE(d.s->GetMouseIsOver());
}

TEST(SpectrumDisplay, APeakDrawsAtItsFrequencyAndNothingLeavesTheDisplay) {
  Display d;
  // A cosine at bin 19 (204.6 Hz); the jump coefficient takes it at once.
  const std::vector<float> ring = Cosine(4096, 100, 19, 0.034);
  d.s->UpdateDisplay(ring, ring, 100, 44100.f, 4096, true, 65536, true);
  const float peak = d.s->GetSubCurve()[19];
  ASSERT_GT(peak, 0.5f);
  ASSERT_LT(peak, 0.8f);
  d.g.RedrawIfDirty();
  // The topmost red pixel of a column.
  const auto top = [&](float hz) {
    const int x = static_cast<int>(d.s->XForHz(hz));
    for (int y = static_cast<int>(kBounds.T); y < static_cast<int>(kBounds.B); ++y)
      if (Classify(d.g.GetPixel(x, y)) == Seen::Red)
        return y;
    return 1000;
  };
  EXPECT_NEAR(top(19 * 44100.f / 4096.f), d.YFor(peak), 4.f);
  for (const float hz : {60.f, 400.f, 1000.f})
    EXPECT_GT(top(hz), d.YFor(0.3f)) << hz;

  // Far beyond the top edge: clipped to the control.
  const IColor above = d.g.GetPixel(200, 30);
  const std::vector<float> loud = Cosine(4096, 100, 19, 8.0);
  d.s->UpdateDisplay(loud, loud, 100, 44100.f, 4096, true, 65536, true);
  EXPECT_GT(d.s->GetSubCurve()[19], 1.f);
  d.g.RedrawIfDirty();
  EXPECT_EQ(d.g.GetPixel(200, 30), above);
  EXPECT_EQ(d.g.GetPixel(static_cast<int>(d.s->XForHz(19 * 44100.f / 4096.f)), 31), above);
}

TEST(SpectrumAnalysis, SilentRingsFallTowardsTheFloorAndPointZeroIsFixed) {
  Display d;
  std::vector<float> silent(4096, 0.f);
  d.s->UpdateDisplay(silent, silent, 0, 44100.f, 4096, true, 64, false);
  const auto& sub = d.s->GetSubCurve();
  EXPECT_EQ(sub[0], -1.95f);
  EXPECT_EQ(d.s->GetOutCurve()[0], -1.95f);
  EXPECT_NEAR(sub[1], -0.0025f, 1e-6);
  EXPECT_NEAR(sub[2], 0.0f, 1e-6);
  EXPECT_NEAR(sub[238], 0.017237f, 1e-6);
  EXPECT_EQ(sub.size(), 239u);
  EXPECT_NEAR(d.s->GetBinHz(), 10.766602f, 1e-5);
  EXPECT_EQ(d.s->GetNumBins(), 2049);
}

TEST(SpectrumAnalysis, ABinOfMagnitudeThousandRisesHalfWay) {
  Display d;
  // At N 8192 a Hann-windowed cosine at bin 1 peaks at amp * N / 4.
  const std::vector<float> ring = Cosine(8192, 4000, 1, 1000.0 * 4 / 8192);
  const std::vector<float> silent(8192, 0.f);
  d.s->UpdateDisplay(ring, silent, 4000, 88200.f, 8192, true, 64, false);
  EXPECT_NEAR(d.s->GetSubCurve()[1], 0.475f, 1e-4);
  EXPECT_NEAR(d.s->GetOutCurve()[1], -0.0025f, 1e-6);
}

TEST(SpectrumAnalysis, BlockLengthSetsTheSpeed) {
  const std::vector<float> loud = Cosine(4096, 0, 10, 1.0);
  struct Case {
    int blockFrames;
    bool holds; // every point but 0 keeps its value
    bool jumps; // a rising point reaches its target
  } cases[] = {{0, true, false}, {65536, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blockFrames);
    Display d;
    d.s->UpdateDisplay(loud, loud, 0, 44100.f, 4096, true, c.blockFrames, false);
    const auto& sub = d.s->GetSubCurve();
    if (c.holds) {
      for (int k = 1; k < 239; ++k)
        EXPECT_EQ(sub[static_cast<size_t>(k)], 0.1f);
    }
    if (c.jumps) {
      // A second call with the same input: risen points are at their
      // targets, which take the fall coefficient and stay.
      const float peak = sub[10];
      d.s->UpdateDisplay(loud, loud, 0, 44100.f, 4096, true, 64, false);
      EXPECT_GT(peak, 0.1f);
      EXPECT_EQ(d.s->GetSubCurve()[10], peak);
    }
  }
}

TEST(SpectrumAnalysis, ANewRingLengthResizesInTheSameCallAndKeepsTheCurves) {
  Display d;
  // A cosine of one amplitude at bin 20 reaches the same height at every
  // ring length.
  d.s->UpdateDisplay(
      Cosine(4096, 7, 20, 0.1), Cosine(4096, 7, 20, 0.1), 7, 44100.f, 4096, true, 65536, false);
  const std::vector<float> curve = d.s->GetSubCurve();
  EXPECT_GT(curve[20], 0.3f);

  // 4096 -> 16384 in one call; block length 0 holds the smoothing state.
  const std::vector<float> large = Cosine(16384, 9000, 20, 0.1);
  d.s->UpdateDisplay(large, large, 9000, 176400.f, 16384, true, 0, false);
  EXPECT_EQ(d.s->GetNumBins(), 8193);
  EXPECT_NEAR(d.s->GetBinHz(), 10.766602f, 1e-5);
  EXPECT_EQ(d.s->GetSubCurve().size(), 239u);
  for (int k = 1; k < 239; ++k)
    EXPECT_EQ(d.s->GetSubCurve()[static_cast<size_t>(k)], curve[static_cast<size_t>(k)]);

  Display fresh;
  fresh.s->UpdateDisplay(large, large, 9000, 176400.f, 16384, true, 65536, false);
  EXPECT_NEAR(fresh.s->GetSubCurve()[20], curve[20], 1e-4);
}
