// Controls driven through the framework's mouse road (IGraphics::OnMouse*),
// as a platform would drive them, checked by what reaches the delegate and
// by pixels.

#include <gtest/gtest.h>

#include "igraphics_test_util.h"

using namespace igtest;

namespace {
// Only the flags' positions matter here: the first marks a left press and the second a right one;
// the third or the fourth flag, as in kShift and kCtrl, turns on the fine step in every drag and
// wheel case below.
const IMouseMod kLeft(true);
const IMouseMod kShift(true, false, true);
const IMouseMod kCtrl(true, false, false, true);
const IMouseMod kRight(false, true);

// Member order matters: g takes dlg by reference in the initialiser, so dir and dlg are built
// first and outlive g, which is destroyed first.
struct Editor {
  TempDir dir;
  RecordingDelegate dlg;
  IGraphicsOffscreen g;
  // Each image is written at double resolution with per-frame pixel sizes, so a 34-pixel switch
  // frame is 17 points, a 100-pixel strip frame fits the 50-point knob, and the 264 by 60 track is
  // 132 by 30 points. The files must exist and the path must be added before any LoadBitmap, which
  // names them without the @2x suffix.
  Editor(int w = 400, int h = 450) : g(dlg, w, h, 60, 1.f) {
    // A two-frame switch (red off, green on), a five-frame strip, a handle and a track.
    WriteFramesPNG(dir.File("Switch@2x.png"), 34, 34, {COLOR_RED, COLOR_GREEN});
    WriteFramesPNG(
        dir.File("Strip@2x.png"), 100, 100, {COLOR_RED, COLOR_ORANGE, COLOR_YELLOW, COLOR_GREEN, COLOR_BLUE});
    WriteFramesPNG(dir.File("Handle@2x.png"), 34, 34, {COLOR_WHITE});
    WriteFramesPNG(dir.File("Track@2x.png"), 264, 60, {COLOR_DARK_GRAY});
    g.AddResourcePath(dir.Path());
    g.OpenWindow(nullptr);
  }
  // No drag comes between press and release, so a relative control gets no movement from it.
  void Click(float x, float y, const IMouseMod& mod = kLeft) {
    g.OnMouseDown(x, y, mod);
    g.OnMouseUp(x, y, mod);
  }
  // A single drag event carries the whole delta, so each case below is one step of the control's
  // arithmetic; the release comes at the moved point.
  void Drag(float x, float y, float dX, float dY, const IMouseMod& mod = kLeft) {
    g.OnMouseDown(x, y, mod);
    g.OnMouseDrag(x + dX, y + dY, dX, dY, mod);
    g.OnMouseUp(x + dX, y + dY, mod);
  }
  // Reads the value the delegate holds, not the control's own value, so it shows only what the
  // control actually sent.
  double Param(int idx) { return dlg.GetParam(idx)->GetNormalized(); }
};
} // namespace

// The switch's rectangle is one 17-point frame. It starts at 0, so the first click gives 1 and
// frame 2 (green), the next gives 0 and frame 1 (red). Each click must send exactly one begin,
// perform and end for parameter 3.
TEST(SwitchControl, AClickTogglesTheParameterAndShowsFrameTwoAtOne) {
  Editor e;
  const int p = RecordingDelegate::kSwitchParam;
  auto* sw = new IBSwitchControl(100, 100, e.g.LoadBitmap("Switch.png", 2), p);
  e.g.AttachControl(sw);
  EXPECT_EQ(sw->GetRECT(), IRECT(100, 100, 117, 117));
  struct Step {
    double value;
    IColor shown;
  } steps[] = {{1.0, COLOR_GREEN}, {0.0, COLOR_RED}, {1.0, COLOR_GREEN}};
  for (const auto& s : steps) {
    // Cleared each round so that Joined describes one click only.
    e.dlg.events.clear();
    e.Click(108, 108);
    EXPECT_EQ(e.dlg.Joined(), "begin 3, perform 3, end 3");
    EXPECT_EQ(e.Param(p), s.value);
    EXPECT_EQ(sw->GetValue(), s.value);
    // A value change only marks the control dirty; pixels change only after this redraw.
    e.g.RedrawIfDirty();
    EXPECT_EQ(e.g.GetPixel(108, 108), s.shown);
  }
  // A quick second click is a click too, not a reset to the default.
  e.g.OnMouseDown(108, 108, kLeft);
  e.g.OnMouseUp(108, 108, kLeft);
  // After the loop the value is 1. The plain click takes it to 0, and the double-click must toggle
  // it again, back to 1. A reset would leave some other value.
  e.g.OnMouseDblClick(108, 108, kLeft);
  e.g.OnMouseUp(108, 108, kLeft);
  EXPECT_EQ(e.Param(p), 1.0);
}

TEST(SliderControl, DragsRelativelyTakesTheWheelAndFineControl) {
  Editor e;
  auto* s = new IBSliderControl(
      10, 10, 132, e.g.LoadBitmap("Handle.png"), e.g.LoadBitmap("Track.png"), 0, EDirection::Horizontal, 1.0);
  e.g.AttachControl(s);
  // The target is the handle's row, 10 to 27 for a 17-point handle. The 30-point track is centred
  // on that row's middle, 18.5, giving 3.5 to 33.5.
  EXPECT_EQ(s->GetTargetRECT(), IRECT(10, 10, 142, 27));
  EXPECT_EQ(s->GetTrackBounds(), IRECT(10, 3.5f, 142, 33.5f));
  // 132 - 17 = 115 points of travel; a press puts the handle's centre under the pointer.
  const float mid = 10 + 8.5f + 57.5f;
  // The delta over 115 points of travel is added, and fine divides it by ten: 11.5 gives +0.1 to
  // 0.6, or +0.01 to 0.51 with shift; -23 with control gives -0.02 to 0.48; 500 would pass 1 and
  // is clamped.
  struct Case {
    const char* what;
    float dX;
    IMouseMod mod;
    double expected;
  } cases[] = {
      {"press only", 0.f, kLeft, 0.5},
      {"a tenth of the travel", 11.5f, kLeft, 0.6},
      {"fine with shift", 11.5f, kShift, 0.51},
      {"fine with control", -23.f, kCtrl, 0.48},
      {"beyond the end is clamped", 500.f, kLeft, 1.0},
  };
  for (const auto& c : cases) {
    e.dlg.events.clear();
    e.Drag(mid, 15, c.dX, 0.f, c.mod);
    EXPECT_NEAR(e.Param(0), c.expected, 1e-6) << c.what;
    // However many performs a drag sends, the gesture opens with begin and closes with end.
    EXPECT_EQ(e.dlg.events.front(), "begin 0") << c.what;
    EXPECT_EQ(e.dlg.events.back(), "end 0") << c.what;
  }
  EXPECT_FALSE(e.g.IsCursorHidden()) << "the cursor comes back on release";
  // The click puts the value back at 0.5. The wheel then adds 0.01 per unit (2 gives 0.52), and
  // with the fine flag 0.001 per unit (-3 gives 0.517).
  e.Click(mid, 15);
  e.g.OnMouseWheel(mid, 15, IMouseMod(), 2.f);
  EXPECT_NEAR(e.Param(0), 0.52, 1e-6);
  e.g.OnMouseWheel(mid, 15, IMouseMod(false, false, true), -3.f);
  EXPECT_NEAR(e.Param(0), 0.517, 1e-6);
  // The handle is drawn where the value says: at 0.517 its left edge is 10 + 59.455.
  e.g.RedrawIfDirty();
  // The handle spans 69.455 to 86.455, so pixel 70 is inside it, while 68 still shows the track.
  EXPECT_EQ(e.g.GetPixel(70, 15), COLOR_WHITE);
  EXPECT_EQ(e.g.GetPixel(68, 15), COLOR_DARK_GRAY);
}

TEST(KnobControl, DragsVerticallyTakesTheWheelAndFineControl) {
  Editor e;
  auto* k = new IBKnobControl(IRECT(100, 100, 150, 150), e.g.LoadBitmap("Strip.png", 5), 0);
  e.g.AttachControl(k);
  // The knob starts from 0.5, and the cases below run on without a reset, because a press alone
  // does not move a knob.
  EXPECT_EQ(e.Param(0), 0.5);
  // Gearing 4 on a 50-point knob: 200 points for the whole range; up raises.
  struct Case {
    const char* what;
    float dY;
    IMouseMod mod;
    double expected;
  } cases[] = {
      {"50 up", -50.f, kLeft, 0.75},
      {"25 down", 25.f, kLeft, 0.625},
      {"fine with shift", -50.f, kShift, 0.65},
      {"fine with control", 100.f, kCtrl, 0.6},
      {"clamped", -1000.f, kLeft, 1.0},
      {"press only", 0.f, kLeft, 1.0},
  };
  for (const auto& c : cases) {
    e.Drag(125, 125, 0.f, c.dY, c.mod);
    EXPECT_NEAR(e.Param(0), c.expected, 1e-6) << c.what;
  }
  e.g.RedrawIfDirty();
  EXPECT_EQ(e.g.GetPixel(125, 125), COLOR_BLUE) << "the last frame at 1";
  // The wheel steps by 0.01 per unit, so -10 takes 1.0 to 0.9. The fourth flag makes it 0.001 per
  // unit, so +5 gives 0.905.
  e.g.OnMouseWheel(125, 125, IMouseMod(), -10.f);
  EXPECT_NEAR(e.Param(0), 0.9, 1e-6);
  e.g.OnMouseWheel(125, 125, IMouseMod(false, false, false, true), 5.f);
  EXPECT_NEAR(e.Param(0), 0.905, 1e-6);
  e.dlg.events.clear();
  e.Click(125, 125); // a click without a move sends nothing
  EXPECT_EQ(e.dlg.Joined(), "begin 0, end 0");
  e.g.SetControlValueFromDelegate(0, 0.5);
  EXPECT_EQ(e.dlg.Joined(), "begin 0, end 0") << "a value from the delegate is not sent back";
  e.g.RedrawIfDirty();
  // At 0.5 the frame is round(0.5 × 4) + 1 = 3, the yellow one.
  EXPECT_EQ(e.g.GetPixel(125, 125), COLOR_YELLOW) << "frame 3 of 5 at 0.5";
}

TEST(Controls, ADisabledControlIgnoresTheMouse) {
  Editor e;
  e.g.AttachControl(new FillControl(IRECT(0, 0, 400, 450), COLOR_BLACK)); // background, no parameter
  auto* k = new IBKnobControl(IRECT(100, 100, 150, 150), e.g.LoadBitmap("Strip.png", 5), 0);
  e.g.AttachControl(k);
  // The right-click prompt is switched on so that the test can show that a disabled control still
  // opens no text entry.
  k->DisablePrompt(false);
  // The first argument names a parameter, not a control: it disables the knob bound to parameter
  // 0. The background at control index 0 has no parameter and stays enabled, as the fall-through
  // check shows.
  e.g.DisableControl(0, true);
  e.Drag(125, 125, 0, -50);
  e.g.OnMouseWheel(125, 125, IMouseMod(), 5.f);
  e.g.OnMouseDblClick(125, 125, kLeft);
  e.g.OnMouseUp(125, 125, kLeft);
  e.Click(125, 125, kRight);
  EXPECT_TRUE(e.dlg.events.empty()) << e.dlg.Joined();
  EXPECT_EQ(e.Param(0), 0.5);
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_EQ(e.g.GetMouseControlIdx(125, 125), 0) << "the press falls through to the background";
  // Once re-enabled, the knob starts the drag from the untouched 0.5 and ends at 0.75. Nothing
  // from the ignored gestures was kept.
  e.g.DisableControl(0, false);
  e.Drag(125, 125, 0, -50);
  EXPECT_EQ(e.Param(0), 0.75);
}

TEST(Controls, HoverIsReportedOnlyWhileMouseOverTrackingIsOn) {
  Editor e;
  auto* a = new FillControl(IRECT(10, 10, 50, 50), COLOR_RED);
  auto* b = new FillControl(IRECT(60, 10, 100, 50), COLOR_BLUE);
  e.g.AttachControl(a);
  e.g.AttachControl(b);
  // Tracking is off at the start, so this hover changes nothing. Lookups that ask for hover (the
  // third argument true) find no control, while lookups for clicks still do.
  e.g.OnMouseOver(20, 20, IMouseMod());
  EXPECT_FALSE(a->GetMouseIsOver());
  EXPECT_EQ(e.g.GetMouseControlIdx(20, 20, true), -1);
  EXPECT_EQ(e.g.GetMouseControlIdx(20, 20, false), 0) << "clicks still find it";
  e.g.EnableMouseOver(true);
  EXPECT_EQ(e.g.GetMouseControlIdx(20, 20, true), 0);
  e.g.OnMouseOver(20, 20, IMouseMod());
  EXPECT_TRUE(a->GetMouseIsOver());
  e.g.OnMouseOver(70, 20, IMouseMod());
  EXPECT_FALSE(a->GetMouseIsOver());
  EXPECT_TRUE(b->GetMouseIsOver());
  e.g.EnableMouseOver(false);
  EXPECT_FALSE(b->GetMouseIsOver()) << "switching tracking off ends the hover";
  e.g.OnMouseOver(20, 20, IMouseMod());
  EXPECT_FALSE(a->GetMouseIsOver());
}

TEST(CornerResizer, ScaleStaysWithinItsLimitsWhileDragged) {
  Editor e;
  // The handle is 17 points, so at 400 by 450 it spans 383 to 400 and 433 to 450.
  e.g.AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_GRAY, COLOR_GRAY, COLOR_GRAY, 17.f);
  e.g.SetScaleConstraints(0.67f, 1.5f);
  ICornerResizerControl* r = e.g.GetCornerResizer();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(e.g.NControls(), 0) << "kept apart from the control list";
  EXPECT_EQ(r->GetRECT(), IRECT(383, 433, 400, 450));
  e.g.RedrawIfDirty();
  EXPECT_EQ(e.g.GetPixel(398, 448), COLOR_GRAY);

  // The press lands inside the handle. From then on, the scale follows the pointer's pixel
  // position relative to that press point (391, 441): 1.2 times it gives 1.2. The result is
  // clamped to 0.67 to 1.5, so 2000 gives 1.5 and 10 gives 0.67.
  e.g.OnMouseDown(391, 441, kLeft);
  struct Step {
    float x, y; // pointer in unscaled pixels from the view's corner
    float expected;
  } steps[] = {{391 * 1.2f, 441 * 1.2f, 1.2f},
               {2000, 2000, 1.5f},
               {391, 441, 1.f},
               {10, 10, 0.67f},
               {391 * 0.8f, 441 * 0.8f, 0.8f}};
  for (const auto& s : steps) {
    // The platform reports the pointer in points at the scale in force.
    const float scale = e.g.GetDrawScale();
    e.g.OnMouseDrag(s.x / scale, s.y / scale, 0, 0, kLeft);
    EXPECT_NEAR(e.g.GetDrawScale(), s.expected, 1e-4) << s.x;
    EXPECT_GE(e.g.GetDrawScale(), 0.67f - 1e-6f);
    EXPECT_LE(e.g.GetDrawScale(), 1.5f + 1e-6f);
  }
  e.g.OnMouseUp(0, 0, kLeft);
  struct Req {
    float asked, got;
  } reqs[] = {{5.f, 1.5f}, {0.1f, 0.67f}, {1.25f, 1.25f}, {-1.f, 1.25f}};
  // Resize clamps the scale it is asked for into the limits (5 gives 1.5, 0.1 gives 0.67). A
  // negative request is ignored and the previous 1.25 stays.
  for (const auto& q : reqs) {
    e.g.Resize(400, 450, q.asked);
    EXPECT_NEAR(e.g.GetDrawScale(), q.got, 1e-6) << q.asked;
  }
  EXPECT_EQ(e.g.Width(), 400) << "the size in points never changes";
  // At scale 1.25, 400 points are 500 pixels wide.
  EXPECT_EQ(e.g.PixelWidth(), 500);
  // The handle keeps its size on screen: 17 pixels at every scale.
  EXPECT_NEAR(r->GetRECT().W() * e.g.GetDrawScale(), 17.f, 1e-4);
  e.g.RedrawIfDirty();
  // The view is now 500 by 562.5 pixels, so this pixel lies inside the handle at the bottom-right
  // corner.
  EXPECT_EQ(e.g.GetPixel(498, 560), COLOR_GRAY);
}

TEST(TextEntry, ReturnCommitsThroughTheParametersParsingEscapeOrAClickElsewhereCancels) {
  Editor e;
  e.g.AttachControl(new FillControl(IRECT(0, 0, 400, 450), COLOR_BLACK));
  auto* k = new IBKnobControl(IRECT(100, 100, 150, 150), e.g.LoadBitmap("Strip.png", 5), 0);
  // The prompt is on so that a right-click opens the text entry. The entry takes its style from
  // the control's text.
  k->DisablePrompt(false);
  k->SetText(IText(30.f, COLOR_RED));
  e.g.AttachControl(k);
  // Each character goes in as its own key press, and the graphics must report that it took each
  // one.
  auto type = [&](const char* s) {
    for (const char* c = s; *c; ++c) {
      const char ch[2] = {*c, 0};
      EXPECT_TRUE(e.g.OnKeyDown(0, 0, IKeyPress(ch, kVK_NONE)));
    }
  };
  auto open = [&] {
    e.Click(125, 125, kRight);
    ASSERT_TRUE(e.g.IsTextEntryOpen());
  };
  open();
  EXPECT_STREQ(e.g.GetTextEntryString(), "0.0");
  EXPECT_EQ(e.g.GetTextEntryStyle()->mSize, 30.f) << "styled by the control's text style";
  e.g.RedrawIfDirty();
  // The entry covers the knob, so a pixel inside the knob shows the entry's white background.
  EXPECT_EQ(e.g.GetPixel(101, 101), COLOR_WHITE) << "the entry's background";
  type("6x"); // the first key replaces the shown value
  e.g.OnKeyDown(0, 0, IKeyPress("", kVK_BACK));
  EXPECT_STREQ(e.g.GetTextEntryString(), "6");
  e.dlg.events.clear();
  e.g.OnKeyDown(0, 0, IKeyPress("", kVK_RETURN));
  EXPECT_FALSE(e.g.IsTextEntryOpen());
  EXPECT_NEAR(e.dlg.GetParam(0)->Value(), 6.0, 1e-9);
  EXPECT_EQ(e.dlg.Joined(), "begin 0, perform 0, end 0");
  e.g.RedrawIfDirty();
  EXPECT_NE(e.g.GetPixel(101, 101), COLOR_WHITE) << "the entry is gone from the screen";

  // The cases run in order on the same parameter. 6 stays through the two cancels, 40 is clamped
  // to the parameter's top of 12, -2.5 is taken as it is, and "nan" is rejected and leaves -2.5.
  struct Case {
    const char* typed;
    bool escape, clickElsewhere;
    double expected;
  } cases[] = {
      {"3", true, false, 6.0},      // Escape cancels
      {"3", false, true, 6.0},      // a click elsewhere cancels
      {"40", false, false, 12.0},   // out of range: clamped by the parameter
      {"-2.5", false, false, -2.5}, //
      {"nan", false, false, -2.5},  // nothing a parameter can hold: dropped
  };
  for (const auto& c : cases) {
    open();
    type(c.typed);
    if (c.escape)
      e.g.OnKeyDown(0, 0, IKeyPress("", kVK_ESCAPE));
    else if (c.clickElsewhere)
      e.Click(300, 300);
    else
      e.g.OnKeyDown(0, 0, IKeyPress("", kVK_RETURN));
    EXPECT_FALSE(e.g.IsTextEntryOpen()) << c.typed;
    EXPECT_NEAR(e.dlg.GetParam(0)->Value(), c.expected, 1e-9) << c.typed;
  }
  EXPECT_FALSE(e.g.OnKeyDown(0, 0, IKeyPress("a", kVK_NONE))) << "no entry, the key is not ours";
  open();
  // Removing the controls must also close the open entry.
  e.g.RemoveAllControls(); // closing the editor with an entry open
  EXPECT_FALSE(e.g.IsTextEntryOpen());
}

TEST(Controls, BackgroundIsDrawnBeneathAndTagsFindControls) {
  Editor e;
  WriteFramesPNG(e.dir.File("Bg@2x.png"), 800, 900, {COLOR_DARK_GRAY});
  auto* sw = new IBSwitchControl(100, 100, e.g.LoadBitmap("Switch.png", 2), RecordingDelegate::kSwitchParam);
  e.g.AttachControl(sw);
  auto* tagged = new FillControl(IRECT(200, 200, 220, 220), COLOR_BLUE);
  // The second argument is the control's tag, and tag 1 is never given.
  e.g.AttachControl(tagged, 0);
  e.g.AttachBackground("Bg.png"); // attached last, drawn first
  EXPECT_EQ(e.g.GetControlWithTag(0), tagged);
  EXPECT_EQ(e.g.GetControlWithTag(1), nullptr);
  // The background becomes control 0 even though it was attached last. Its 800 by 900 pixel file
  // is 400 by 450 points, the whole view.
  EXPECT_EQ(e.g.GetControl(0)->GetRECT(), IRECT(0, 0, 400, 450));
  e.g.RedrawIfDirty();
  // The switch is still off, so frame 1 (red) is drawn above the background.
  EXPECT_EQ(e.g.GetPixel(108, 108), COLOR_RED);
  EXPECT_EQ(e.g.GetPixel(210, 210), COLOR_BLUE);
  EXPECT_EQ(e.g.GetPixel(300, 300), COLOR_DARK_GRAY);
}

TEST(SwitchControl, FramesOfAnOddPixelHeightShowNoRowOfTheirNeighbour) {
  // 59-pixel frames at scale 2 are 29 points each; frame 2 starts at pixel
  // row 59, not at 2 x 29 = 58.
  Editor e;
  WriteFramesPNG(e.dir.File("Odd@2x.png"), 59, 59, {COLOR_RED, COLOR_GREEN});
  // At screen scale 2 the probe pixels 200 to 257 cover points 100 to 128.5. Rows 200 and 201 are
  // the frame's top, where the wrong offset would show red.
  e.g.SetScreenScale(2.f);
  auto* sw = new IBSwitchControl(100, 100, e.g.LoadBitmap("Odd.png", 2), RecordingDelegate::kSwitchParam);
  e.g.AttachControl(sw);
  // 59 pixels at scale 2 give 29 points, since the half point is dropped.
  EXPECT_EQ(sw->GetRECT(), IRECT(100, 100, 129, 129));
  e.Click(110, 110);
  e.g.RedrawIfDirty();
  for (int x : {200, 230, 257})
    for (int y : {200, 201, 230, 257})
      EXPECT_EQ(e.g.GetPixel(x, y), COLOR_GREEN) << x << "," << y;
}

TEST(Controls, EveryGestureTheHostWasToldOfIsClosed) {
  struct Case {
    const char* what;
    // Each case acts on a fresh editor with one knob on parameter 0 and checks the whole event
    // list.
    std::function<void(Editor&)> act;
    const char* events;
  } cases[] = {
      {"a press whose release was lost, then another press",
       [](Editor& e) {
         // The second press, with no release before it, must first end the open gesture. Then it
         // begins its own, which the release ends.
         e.g.OnMouseDown(125, 125, kLeft);
         e.g.OnMouseDown(125, 125, kLeft);
         e.g.OnMouseUp(125, 125, kLeft);
       },
       "begin 0, end 0, begin 0, end 0"},
      {"the editor closes during a drag",
       [](Editor& e) {
         e.g.OnMouseDown(125, 125, kLeft);
         e.g.OnMouseDrag(125, 115, 0, -10, kLeft);
         // Removing the controls in the middle of a drag must send the end. The later release then
         // has no control left to send anything.
         e.g.RemoveAllControls();
         e.g.OnMouseUp(125, 115, kLeft);
       },
       "begin 0, perform 0, end 0"},
  };
  for (const auto& c : cases) {
    Editor e;
    e.g.AttachControl(new IBKnobControl(IRECT(100, 100, 150, 150), e.g.LoadBitmap("Strip.png", 5), 0));
    c.act(e);
    EXPECT_EQ(e.dlg.Joined(), c.events) << c.what;
  }
}
