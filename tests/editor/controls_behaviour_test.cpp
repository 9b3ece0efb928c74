// The editor's switches, sliders and knobs driven through the framework's
// mouse road on the laid-out editor, checked by what reaches the host and
// the plug-in, and by the frames they draw.

#include <cmath>

#include "editor_test_util.h"

using namespace edtest;

namespace {
const IMouseMod kLeft(true);
// A left press with alt set. On sliders and knobs the press itself resets the value to its
// default.
const IMouseMod kAlt(true, false, false, false, true);
} // namespace

// Each switch is clicked twice from its current value, so it moves to the other state and back,
// and each click reaches the host as one begin/perform/end gesture.
TEST(EditorSwitches, AClickTogglesItsParameterBothWays) {
  LaidOutEditor e;
  const int switches[] = {kBypass, kSubSolo, kLFE, kHPF, kSubStereoMode, kSubPolarity};
  for (const int p : switches) {
    SCOPED_TRACE("parameter " + std::to_string(p));
    IControl* c = e.ControlFor(p);
    ASSERT_NE(c, nullptr);
    const double before = e.Param(p);
    const IRECT r = c->GetRECT();
    for (const double expected : {1.0 - before, before}) {
      e.dlg.events.clear();
      e.Click(r.MW(), r.MH());
      const std::string idx = std::to_string(p);
      EXPECT_EQ(e.dlg.Joined(), "begin " + idx + ", perform " + idx + ", end " + idx);
      EXPECT_EQ(e.Param(p), expected);
      // The plug-in's normalised value matches the editor's value, since a switch's ends are 0 and
      // 1.
      EXPECT_EQ(e.plug->GetParam(p)->GetNormalized(), expected);
    }
  }
}

TEST(EditorSliders, ClickSendsTheUnchangedValueOnceAndNeverJumps) {
  LaidOutEditor e;
  auto* s = dynamic_cast<ISliderControl*>(e.ControlFor(kFillBelow));
  ASSERT_NE(s, nullptr);
  const double start = e.Param(kFillBelow);
  const IRECT handle = s->GetHandleBounds();

  // On the handle: the unchanged value, once, inside the gesture.
  e.dlg.events.clear();
  e.Click(handle.MW(), handle.MH());
  EXPECT_EQ(e.dlg.Joined(), "begin 2, perform 2, end 2");
  EXPECT_EQ(e.Param(kFillBelow), start);

  // On the track far from the handle: nothing moves.
  e.Click(s->GetRECT().R - 3, handle.MH());
  EXPECT_EQ(e.Param(kFillBelow), start);

  // In the lower 13 points of the drawn track: nothing is hit.
  e.dlg.events.clear();
  // These y values fall in the bottom 13 points of the drawn track, outside the hit area, so no
  // gesture starts at all.
  for (const float y : {246.f, 250.f, 257.f})
    e.Click(handle.MW(), y);
  EXPECT_EQ(e.dlg.Joined(), "");

  // A drag moves it: 115 points span the whole range, and the handle is
  // drawn 23 points further right.
  e.g.RedrawIfDirty();
  const IColor atHandle = e.g.GetPixel(static_cast<int>(handle.MW()), static_cast<int>(handle.MH()));
  const IColor atTarget = e.g.GetPixel(static_cast<int>(handle.MW()) + 23, static_cast<int>(handle.MH()));
  e.g.OnMouseDown(handle.MW(), handle.MH(), kLeft);
  e.g.OnMouseDrag(handle.MW() + 23, handle.MH(), 23, 0, kLeft);
  e.g.OnMouseUp(handle.MW() + 23, handle.MH(), kLeft);
  // 23 of the 115 points is 0.2 of the range.
  EXPECT_NEAR(e.Param(kFillBelow), start + 0.2, 1e-6);
  e.g.RedrawIfDirty();
  // After the redraw the handle's colour is found 23 points to the right and the old spot has
  // changed. atTarget differing from atHandle shows the pixel really moved rather than matching by
  // chance.
  EXPECT_EQ(e.g.GetPixel(static_cast<int>(handle.MW()) + 23, static_cast<int>(handle.MH())), atHandle);
  EXPECT_NE(e.g.GetPixel(static_cast<int>(handle.MW()), static_cast<int>(handle.MH())), atHandle);
  EXPECT_NE(atTarget, atHandle);
}

TEST(EditorSliders, AltClickResetsAndTheDragGoesOnFromTheDefault) {
  LaidOutEditor e;
  auto* s = dynamic_cast<ISliderControl*>(e.ControlFor(kLFETiming));
  ASSERT_NE(s, nullptr);
  // GetDefault(true) gives the default in normalised form.
  const double def = e.dlg.GetParam(kLFETiming)->GetDefault(true);
  s->SetValueFromUserInput(0.9);
  ASSERT_EQ(e.Param(kLFETiming), 0.9);
  const IRECT handle = s->GetHandleBounds();
  e.g.OnMouseDown(handle.MW(), handle.MH(), kAlt);
  EXPECT_EQ(e.Param(kLFETiming), def);
  // 11.5 of 115 points is 0.1 of the range, counted from the default rather than from 0.9.
  e.g.OnMouseDrag(handle.MW() - 11.5f, handle.MH(), -11.5f, 0, kAlt);
  e.g.OnMouseUp(handle.MW() - 11.5f, handle.MH(), kAlt);
  EXPECT_NEAR(e.Param(kLFETiming), def - 0.1, 1e-6);
  EXPECT_NEAR(e.plug->GetParam(kLFETiming)->GetNormalized(), def - 0.1, 1e-6);
}

// Both controls open text entry at 17 points, the same size as their value text. The typed value
// is in the parameter's own units, not normalised.
TEST(EditorSlidersAndKnobs, DoubleClickOpensTheTextEntryAtTheValueTextSize) {
  struct Case {
    int paramIdx;
    const char* typed;
    double value;
  } cases[] = {{kFillBelow, "100", 100.0}, {kOutputTrim, "-3", -3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paramIdx);
    LaidOutEditor e;
    IControl* control = e.ControlFor(c.paramIdx);
    const IRECT r = control->GetTargetRECT();
    e.g.OnMouseDown(r.MW(), r.MH(), kLeft);
    e.g.OnMouseUp(r.MW(), r.MH(), kLeft);
    e.g.OnMouseDblClick(r.MW(), r.MH(), kLeft);
    ASSERT_TRUE(e.g.IsTextEntryOpen());
    EXPECT_EQ(e.g.GetTextEntryStyle()->mSize, 17.f);
    EXPECT_EQ(control->GetText().mSize, 17.f);
    e.g.SetControlValueAfterTextEdit(c.typed);
    EXPECT_NEAR(e.plug->GetParam(c.paramIdx)->Value(), c.value, 1e-9);
  }
}

// Frames are one-based: for trim and level, 0 gives frame 1 and 1 gives frame 101. The high-pass
// knob's top value gives frame 100, and its default gives frame 31 rather than the middle.
TEST(EditorKnobs, FramesForValuesAndDefaults) {
  LaidOutEditor e;
  struct Case {
    int paramIdx;
    double value; // normalised; < 0: the default
    int frame;
  } cases[] = {
      {kOutputTrim, 0.0, 1},
      {kOutputTrim, 0.5, 51},
      {kOutputTrim, 1.0, 101},
      {kOutputTrim, -1, 51},
      {kSubLevel, 0.0, 1},
      {kSubLevel, 1.0, 101},
      {kSubLevel, -1, 51},
      {kOutputHPF, 0.0, 1},
      {kOutputHPF, 0.5, 51},
      {kOutputHPF, 1.0, 100},
      {kOutputHPF, -1, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("parameter " + std::to_string(c.paramIdx) + " value " + std::to_string(c.value));
    auto* k = dynamic_cast<IKnobControl*>(e.ControlFor(c.paramIdx));
    ASSERT_NE(k, nullptr);
    // A negative case value stands for the parameter's normalised default.
    k->SetValueFromDelegate(c.value < 0 ? e.dlg.GetParam(c.paramIdx)->GetDefault(true) : c.value);
    EXPECT_EQ(k->GetFrame(), c.frame);
  }
}

TEST(EditorKnobs, ClickSendsNothingAltClickResetsAndTheDragKeepsItsStart) {
  LaidOutEditor e;
  auto* k = dynamic_cast<IKnobControl*>(e.ControlFor(kOutputTrim));
  ASSERT_NE(k, nullptr);
  k->SetValueFromUserInput(0.8);
  const double set = e.Param(kOutputTrim);
  e.dlg.events.clear();
  // A click on the trim knob opens and closes a gesture with no perform, so the value stays.
  e.Click(292, 399);
  EXPECT_EQ(e.dlg.Joined(), "begin 3, end 3");
  EXPECT_EQ(e.Param(kOutputTrim), set);

  // Alt: the default at once; a drag then continues from 0.8, not from it.
  e.g.OnMouseDown(292, 399, kAlt);
  // The trim default is 0.5 in normalised form.
  EXPECT_EQ(e.Param(kOutputTrim), 0.5);
  e.g.OnMouseDrag(292, 389, 0, -10, kAlt); // up 10 of 200 points
  e.g.OnMouseUp(292, 389, kAlt);
  // The drag goes on from 0.8: 0.8 + 10/200 = 0.85, not 0.5 + 0.05.
  EXPECT_NEAR(e.Param(kOutputTrim), 0.85, 1e-6);
}

TEST(EditorKnobs, HoveringRedrawsNothing) {
  LaidOutEditor e;
  IControl* k = e.ControlFor(kSubLevel);
  e.g.RedrawIfDirty();
  // Moving onto the knob and then away leaves it clean and never marked as hovered.
  e.g.OnMouseOver(97, 317, IMouseMod());
  EXPECT_FALSE(k->IsDirty());
  EXPECT_FALSE(k->GetMouseIsOver());
  e.g.OnMouseOver(5, 5, IMouseMod());
  EXPECT_FALSE(k->IsDirty());
}

TEST(EditorKnobs, ADisabledKnobDrawsFadedKeepsItsTextAndIgnoresTheMouse) {
  LaidOutEditor e;
  auto* k = dynamic_cast<IKnobControl*>(e.ControlFor(kOutputHPF));
  const IRECT r = k->GetBitmapRect();
  // A point of the strip's frame that differs most from the background.
  const auto probe = [&](int x, int y) { return e.g.GetPixel(x, y); };
  std::vector<IColor> enabled;
  // Samples a 12-pixel column down the middle of the strip from its top, for comparison after
  // disabling.
  for (int y = static_cast<int>(r.T); y < static_cast<int>(r.T) + 12; ++y)
    enabled.push_back(probe(static_cast<int>(r.MW()), y));
  // The value text stays at full strength: its pure red pixels remain.
  const auto redPixels = [&] {
    int n = 0;
    const IRECT& t = k->GetValueTextRect();
    for (int y = static_cast<int>(t.T); y < static_cast<int>(t.B); ++y)
      for (int x = static_cast<int>(t.L); x < static_cast<int>(t.R); ++x) {
        const IColor c = probe(x, y);
        // Counts near-pure red pixels: red at least 230, green and blue at most 30.
        n += c.R >= 230 && c.G <= 30 && c.B <= 30;
      }
    return n;
  };
  const int redEnabled = redPixels();
  EXPECT_GT(redEnabled, 10);

  e.g.DisableControl(kOutputHPF, true);
  e.g.RedrawIfDirty();
  // Disabling sets a blend weight of 0.25 on the knob, which must change some of the probed strip
  // pixels.
  EXPECT_EQ(k->GetBlend().mWeight, 0.25f);
  int changed = 0;
  for (int y = static_cast<int>(r.T), i = 0; y < static_cast<int>(r.T) + 12; ++y, ++i)
    changed += probe(static_cast<int>(r.MW()), y) != enabled[static_cast<size_t>(i)];
  EXPECT_GT(changed, 0);
  // Integer division: for example, 25 red pixels must stay at 22 or more.
  EXPECT_GE(redPixels(), redEnabled * 9 / 10);

  const double before = e.Param(kOutputHPF);
  e.dlg.events.clear();
  // Press, a drag up of 30 points, the wheel and a double click must all leave the value unchanged
  // and open no text entry.
  e.g.OnMouseDown(r.MW(), r.MH(), kLeft);
  e.g.OnMouseDrag(r.MW(), r.MH() - 30, 0, -30, kLeft);
  e.g.OnMouseUp(r.MW(), r.MH() - 30, kLeft);
  e.g.OnMouseWheel(r.MW(), r.MH(), kLeft, 5);
  e.g.OnMouseDblClick(r.MW(), r.MH(), kLeft);
  EXPECT_EQ(e.Param(kOutputHPF), before);
  EXPECT_FALSE(e.g.IsTextEntryOpen());
}
