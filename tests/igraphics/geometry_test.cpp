// Geometry, image frame sizes, event arithmetic and the build's defaults,
// as numbers before they are pixels.

#include <gtest/gtest.h>

#include <memory>

#include "IControlEvents.h"
#include "IGraphics.h"
#include "IGraphicsConstants.h"

using namespace iplug::igraphics;

namespace {
// FLOAT_EQ allows a few units in the last place, so computed edges do not need to match bit for
// bit.
void ExpectRect(const IRECT& r, float l, float t, float rr, float b) {
  EXPECT_FLOAT_EQ(r.L, l);
  EXPECT_FLOAT_EQ(r.T, t);
  EXPECT_FLOAT_EQ(r.R, rr);
  EXPECT_FLOAT_EQ(r.B, b);
}
} // namespace

// Left and top edges are inside and right and bottom edges are not, so the shared edge at x 10
// belongs only to b. The empty rectangle contains nothing, not even the origin.
TEST(IRECT, ContainsIsHalfOpenSoNeighboursNeverShareAPoint) {
  const IRECT a(0, 0, 10, 10), b(10, 0, 20, 10);
  struct Case {
    float x, y;
    bool inA, inB;
  } cases[] = {{0, 0, true, false},
               {9.99f, 5, true, false},
               {10, 5, false, true},
               {20, 5, false, false},
               {5, 10, false, false},
               {-0.01f, 5, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(a.Contains(c.x, c.y), c.inA) << c.x << "," << c.y;
    EXPECT_EQ(b.Contains(c.x, c.y), c.inB) << c.x << "," << c.y;
  }
  EXPECT_FALSE(IRECT().Contains(0, 0));
}

TEST(IRECT, IntersectUnionPadAndCentre) {
  const IRECT a(0, 0, 10, 10), b(5, 5, 20, 8);
  ExpectRect(a.Intersect(b), 5, 5, 10, 8);
  EXPECT_TRUE(a.Intersect(IRECT(10, 0, 20, 10)).Empty()); // touching is not overlapping
  ExpectRect(a.Union(b), 0, 0, 20, 10);
  ExpectRect(IRECT().Union(b), 5, 5, 20, 8);
  ExpectRect(a.GetPadded(0.75f), -0.75f, -0.75f, 10.75f, 10.75f);
  // The spectrum's rectangle and a strip frame centred in knob bounds.
  ExpectRect(IRECT(212, 389, 254, 420).GetCentredInside(42, 31), 212, 389, 254, 420);
  ExpectRect(IRECT(87, 228, 219, 258).GetCentredInside(132, 30), 87, 228, 219, 258);
  // Centring 4 by 2 in 10 by 10 puts the left edge at 5 - 2 = 3 and the top at 5 - 1 = 4. A size
  // equal to the rectangle leaves it unchanged.
  ExpectRect(IRECT(0, 0, 10, 10).GetCentredInside(4, 2), 3, 4, 7, 6);
}

TEST(IRECT, PixelAlignmentGrowsOutwardsAtEachScale) {
  const IRECT r(9.25f, 9.25f, 20.75f, 20.75f);
  // Edges are floored and ceiled in pixels. At scale 2, 18.5 to 41.5 becomes 18 to 42, which is 9
  // to 21 points.
  ExpectRect(r.GetPixelAligned(1.f), 9, 9, 21, 21);
  ExpectRect(r.GetPixelAligned(2.f), 9, 9, 21, 21);
  // 9.25 × 1.5 = 13.875 floors to 13, and 20.75 × 1.5 = 31.125 ceils to 32.
  const IRECT a = r.GetPixelAligned(1.5f); // pixels 13..32 at 1.5
  EXPECT_NEAR(a.L * 1.5f, 13.f, 1e-4);
  EXPECT_NEAR(a.R * 1.5f, 32.f, 1e-4);
}

TEST(IRECTList, OptimizeMergesOverlappingAndTouchingRegionsOnly) {
  IRECTList list;
  list.Add(IRECT(0, 0, 10, 10));
  list.Add(IRECT(5, 5, 15, 15));   // overlaps the first
  list.Add(IRECT(15, 0, 20, 5));   // touches the merged one
  list.Add(IRECT(50, 50, 60, 60)); // apart
  list.Add(IRECT());               // empty: ignored
  // The first two overlap and merge to 0..15. The third touches that at x 15, giving 0..20 by
  // 0..15. The empty one is dropped, and the distant one stays separate.
  list.Optimize();
  ASSERT_EQ(list.Size(), 2);
  ExpectRect(list.Get(0), 0, 0, 20, 15);
  ExpectRect(list.Get(1), 50, 50, 60, 60);
}

TEST(IBitmap, FrameSizesInPointsOfTheShippedImages) {
  struct Case {
    const char* name;
    int pxW, pxH, frames;
    int w, h, fw, fh;
  } cases[] = {
      {"Background.png", 800, 900, 1, 400, 450, 400, 450},
      {"BypassBtn.png", 59, 118, 2, 29, 59, 29, 29},
      {"SmallBtn.png", 34, 68, 2, 17, 34, 17, 17},
      {"ModeBtn.png", 65, 130, 2, 32, 65, 32, 32},
      {"PolBtn.png", 34, 68, 2, 17, 34, 17, 17},
      {"Slider.png", 34, 34, 1, 17, 17, 17, 17},
      {"SliderBkg.png", 264, 60, 1, 132, 30, 132, 30},
      {"TrimKnob.png", 100, 10100, 101, 50, 5050, 50, 50},
      {"SmallKnob.png", 84, 6200, 100, 42, 3100, 42, 31},
  };
  for (const auto& c : cases) {
    // Points are pixels over scale 2, truncated: 59 gives 29. Frames stack vertically, so the
    // frame height is the height over the frame count, truncated too: 3100 / 100 gives 31.
    IBitmap b(std::make_shared<APIBitmap>(c.pxW, c.pxH, 2), c.frames, false, c.name);
    EXPECT_EQ(b.W(), c.w) << c.name;
    EXPECT_EQ(b.H(), c.h) << c.name;
    EXPECT_EQ(b.FW(), c.fw) << c.name;
    EXPECT_EQ(b.FH(), c.fh) << c.name;
    EXPECT_TRUE(b.IsValid()) << c.name;
  }
  // With the third argument true the frames sit side by side: 60 points wide over 3 frames gives
  // 20.
  IBitmap side(std::make_shared<APIBitmap>(120, 40, 2), 3, true, "side.png");
  EXPECT_EQ(side.FW(), 20);
  EXPECT_EQ(side.FH(), 20);
  const IBitmap empty(nullptr, 2, false, "missing.png"); // a file that did not load
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.N(), 0);
  EXPECT_EQ(empty.FW(), 0);
  EXPECT_EQ(empty.FH(), 0);
}

TEST(ControlEvents, DragIsRelativeGearedAndClamped) {
  struct Case {
    const char* what;
    double start;
    float delta, travel;
    double gearing;
    bool fine;
    double expected;
  } cases[] = {
      {"slider: whole travel is the range", 0.0, 115.f, 115.f, 1.0, false, 1.0},
      {"slider: fine is ten times slower", 0.5, 11.5f, 115.f, 1.0, true, 0.51},
      {"knob: 50 up of 200 is a quarter", 0.25, -50.f, -50.f, 4.0, false, 0.5},
      {"knob: fine", 0.25, -50.f, -50.f, 4.0, true, 0.275},
      {"clamped above", 0.9, 100.f, 100.f, 1.0, false, 1.0},
      {"clamped below", 0.1, -100.f, 100.f, 1.0, false, 0.0},
      {"no travel moves nothing", 0.3, 10.f, 0.f, 1.0, false, 0.3},
  };
  // Move adds delta / (travel × gearing), divided by ten when fine, and clamps the result to 0..1.
  // For example, -50 / (-50 × 4) adds 0.25, and zero travel leaves the value unchanged.
  for (const auto& c : cases) {
    DragValue d;
    d.Start(c.start);
    EXPECT_NEAR(d.Move(c.delta, c.travel, c.gearing, c.fine), c.expected, 1e-9) << c.what;
  }
  // Clamping keeps the running value: moving back starts from the edge.
  DragValue d;
  // 0.9 + 0.5 is clamped and stored as 1.0. Going back by 0.1 then gives 0.9, not 1.3.
  d.Start(0.9);
  d.Move(50.f, 100.f, 1.0, false);
  EXPECT_NEAR(d.Move(-10.f, 100.f, 1.0, false), 0.9, 1e-9);
}

TEST(ControlEvents, WheelSwitchAndFrameArithmetic) {
  // The wheel moves 0.01 per unit, or 0.001 when fine, and clamps at 1: 0.995 + 0.01 gives 1.
  EXPECT_NEAR(WheelValue(0.5, 1.f, false), 0.51, 1e-12);
  EXPECT_NEAR(WheelValue(0.5, -2.f, true), 0.498, 1e-12);
  EXPECT_EQ(WheelValue(0.995, 1.f, false), 1.0);
  // A switch steps by 1 / (n - 1) and wraps from 1 back to 0. With three states, 0.5 goes to 1 and
  // 1 goes to 0.
  EXPECT_EQ(NextSwitchValue(0.0, 2), 1.0);
  EXPECT_EQ(NextSwitchValue(1.0, 2), 0.0);
  EXPECT_NEAR(NextSwitchValue(0.5, 3), 1.0, 1e-12);
  EXPECT_EQ(NextSwitchValue(1.0, 3), 0.0);
  struct Case {
    double v;
    int n, frame;
  } cases[] = {{0.0, 101, 1},
               {1.0, 101, 101},
               {0.5, 101, 51},
               {0.5, 100, 51},
               {0.30103, 100, 31},
               {0.4991, 101, 51},
               {0.0, 2, 1},
               {1.0, 2, 2},
               {-0.5, 10, 1},
               {2.0, 10, 10},
               {0.7, 1, 1}};
  // Frames are counted from 1 as round(v × (n - 1)) + 1, clamped to 1..n. For example, 0.5 of 100
  // is 49.5, which rounds to 50 and gives frame 51; out-of-range values take the end frames.
  for (const auto& c : cases)
    EXPECT_EQ(FrameForValue(c.v, c.n), c.frame) << c.v << " of " << c.n;
}

TEST(Defaults, TextStylesColoursAndVectorStyle) {
  const IText t; // what a control without a text style of its own carries
  EXPECT_EQ(t.mSize, 17.f);
  EXPECT_STREQ(t.mFont, "Poppins-Medium");
  EXPECT_EQ(t.mFGColor, COLOR_BLACK);
  EXPECT_EQ(t.mAlign, EAlign::Center);
  EXPECT_EQ(t.mVAlign, EVAlign::Middle);
  EXPECT_EQ(DEFAULT_LABEL_TEXT.mSize, 22.f);
  EXPECT_EQ(DEFAULT_LABEL_TEXT.mVAlign, EVAlign::Top);
  EXPECT_EQ(DEFAULT_VALUE_TEXT.mSize, 17.f);
  EXPECT_EQ(DEFAULT_VALUE_TEXT.mVAlign, EVAlign::Bottom);
  EXPECT_EQ(DEFAULT_STYLE.labelText.mSize, 22.f);
  EXPECT_EQ(DEFAULT_STYLE.colorSpec.GetColor(kFR), IColor(255, 70, 70, 70));
  EXPECT_TRUE(DEFAULT_STYLE.hideCursor && DEFAULT_STYLE.showLabel && DEFAULT_STYLE.drawShadows);
  EXPECT_FALSE(DEFAULT_STYLE.emboss);
  // The four colours given fill the first four slots, so kFR takes the fourth.
  const IVColorSpec spec{COLOR_BLACK, DEFAULT_FGCOLOR, DEFAULT_PRCOLOR, COLOR_BLACK};
  EXPECT_EQ(spec.GetColor(kBG), COLOR_BLACK);
  EXPECT_EQ(spec.GetColor(kFR), COLOR_BLACK);
  EXPECT_EQ(spec.GetColor(kX3), DEFAULT_X3COLOR); // slots not given keep the default
  EXPECT_NEAR(iplug::SENDER_THRESHOLD, 3.1622777e-5f, 1e-10f);
}
