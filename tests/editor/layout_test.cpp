// The editor's layout: the thirteen controls in attach order with their
// rectangles, parameters and tags, the background beneath them, and the
// editor-wide settings, on the shipped bitmaps.

#include "editor_test_util.h"

using namespace edtest;

namespace {

enum class Kind { Background, Switch, Slider, Knob, Spectrum };

struct Row {
  Kind kind;
  int paramIdx;
  IRECT bounds;    // drawing rectangle
  IRECT hit;       // hit (target) rectangle
  IRECT valueText; // empty when the control has none
};

const Row kRows[] = {
    {Kind::Background, -1, {0, 0, 400, 450}, {0, 0, 400, 450}, {}},
    {Kind::Switch, kBypass, {344, 384, 373, 413}, {344, 384, 373, 413}, {}},
    {Kind::Switch, kSubSolo, {345, 230, 362, 247}, {345, 230, 362, 247}, {}},
    {Kind::Switch, kLFE, {297, 230, 314, 247}, {297, 230, 314, 247}, {}},
    {Kind::Switch, kHPF, {184, 391, 201, 408}, {184, 391, 201, 408}, {}},
    {Kind::Switch, kSubStereoMode, {239, 222, 271, 254}, {239, 222, 271, 254}, {}},
    {Kind::Switch, kSubPolarity, {321, 315, 338, 332}, {321, 315, 338, 332}, {}},
    {Kind::Slider, kFillBelow, {87, 228, 219, 258}, {87, 228, 219, 245}, {87, 240, 219, 262}},
    {Kind::Slider, kLFETiming, {152, 314, 284, 344}, {152, 314, 284, 331}, {152, 326, 284, 348}},
    {Kind::Knob, kOutputTrim, {267, 374, 317, 424}, {267, 374, 317, 424}, {267, 406, 317, 428}},
    {Kind::Knob, kSubLevel, {72, 292, 122, 342}, {72, 292, 122, 342}, {72, 324, 122, 346}},
    {Kind::Knob, kOutputHPF, {212, 389, 254, 420}, {212, 389, 254, 420}, {212, 402, 254, 424}},
    // The display's label strip (12 points) is no part of its hit rectangle.
    {Kind::Spectrum, -1, {38, 34, 384, 206}, {38, 46, 384, 206}, {}},
};
} // namespace

TEST(EditorLayout, ThirteenControlsInAttachOrderWithTheirRectangles) {
  LaidOutEditor e;
  ASSERT_EQ(e.g.NControls(), 13);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE("control " + std::to_string(i));
    const Row& row = kRows[i];
    IControl* c = e.g.GetControl(i);
    EXPECT_EQ(c->GetParamIdx(), row.paramIdx);
    EXPECT_EQ(c->GetRECT(), row.bounds);
    EXPECT_EQ(c->GetTargetRECT(), row.hit);
    EXPECT_EQ(c->GetTag(), row.kind == Kind::Spectrum ? kSpectrumControlTag : -1);
    EXPECT_EQ(c->GetGroup(), "");
    switch (row.kind) {
    case Kind::Background:
      EXPECT_NE(dynamic_cast<IBitmapControl*>(c), nullptr);
      break;
    case Kind::Switch:
      EXPECT_NE(dynamic_cast<IBSwitchControl*>(c), nullptr);
      break;
    case Kind::Slider: {
      auto* s = dynamic_cast<ISliderControl*>(c);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->GetValueTextRect(), row.valueText);
      EXPECT_EQ(s->GetText().mSize, 17.f);
      EXPECT_EQ(s->GetText().mFGColor, COLOR_RED);
      EXPECT_EQ(s->GetText().mVAlign, EVAlign::Bottom);
      EXPECT_FALSE(s->IsPromptDisabled());
      break;
    }
    case Kind::Knob: {
      auto* k = dynamic_cast<IKnobControl*>(c);
      ASSERT_NE(k, nullptr);
      EXPECT_EQ(k->GetValueTextRect(), row.valueText);
      EXPECT_EQ(k->GetBitmapRect(), row.bounds);
      EXPECT_EQ(k->GetText().mFGColor, COLOR_RED);
      EXPECT_FALSE(k->IsPromptDisabled());
      break;
    }
    case Kind::Spectrum: {
      auto* s = dynamic_cast<IVSpectrumControl*>(c);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->GetStyle().colorSpec.GetColor(kBG), COLOR_BLACK);
      EXPECT_EQ(s->GetStyle().colorSpec.GetColor(kFR), COLOR_BLACK);
      EXPECT_EQ(s->GetStyle().labelText.mSize, 12.f);
      EXPECT_STREQ(s->GetLabelStr(), "IVSpectrumControl");
      EXPECT_EQ(s->GetPlotRect(), row.bounds);
      break;
    }
    }
  }
  EXPECT_EQ(e.g.GetControlWithTag(kSpectrumControlTag), e.g.GetControl(12));
}

TEST(EditorLayout, ScaleLimitsMouseOverResizerAndReadiness) {
  LaidOutEditor e;
  EXPECT_TRUE(e.uiReady);
  EXPECT_EQ(e.g.GetMinScale(), 0.67f);
  EXPECT_EQ(e.g.GetMaxScale(), 1.5f);
  EXPECT_TRUE(e.g.MouseOverEnabled());
  ASSERT_NE(e.g.GetCornerResizer(), nullptr);
  EXPECT_EQ(e.g.GetCornerResizer()->GetRECT(), IRECT(383, 433, 400, 450));
  EXPECT_EQ(e.g.GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_FALSE(e.g.GetLayoutOnResize());
  for (const float asked : {0.3f, 1.2f, 3.f}) {
    e.g.Resize(400, 450, asked);
    EXPECT_EQ(e.g.GetDrawScale(), std::clamp(asked, 0.67f, 1.5f));
    EXPECT_EQ(e.g.GetControl(9)->GetRECT(), kRows[9].bounds); // controls keep their points
  }
}

// Every control draws over the background: where a control's bitmap is
// opaque, the rendered pixel is not the background's.
TEST(EditorLayout, TheBackgroundLiesBeneathEveryControl) {
  LaidOutEditor e;
  // The background alone, for comparison.
  MirrorDelegate bare(*e.plug);
  IGraphicsOffscreen bg(bare, 400, 450, 60, 1.f);
  bg.OpenWindow(nullptr);
  bg.AttachBackground("Background.png");
  bg.RedrawIfDirty();
  for (int i = 1; i < 13; ++i) {
    SCOPED_TRACE("control " + std::to_string(i));
    const IRECT& r = e.g.GetControl(i)->GetRECT();
    int differing = 0;
    for (float y = r.T + 1; y < r.B - 1; y += 2)
      for (float x = r.L + 1; x < r.R - 1; x += 2)
        differing += e.g.GetPixel(static_cast<int>(x), static_cast<int>(y)) !=
                     bg.GetPixel(static_cast<int>(x), static_cast<int>(y));
    EXPECT_GT(differing, 0);
  }
}

TEST(EditorLayout, ReopeningThroughThePlugInGivesTheSameControls) {
  auto plug = test::MakePlugin(44100, 2, 512);
  for (int opening = 0; opening < 2; ++opening) {
    ASSERT_NE(plug->OpenWindow(nullptr), nullptr);
    auto* g = plug->GetUI<IGraphicsCairo>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width(), 400);
    EXPECT_EQ(g->Height(), 450);
    EXPECT_EQ(g->FPS(), 60);
    ASSERT_EQ(g->NControls(), 13);
    for (int i = 0; i < 13; ++i)
      EXPECT_EQ(g->GetControl(i)->GetRECT(), kRows[i].bounds);
    // The shipped bitmaps were found: the knob strips have their frames.
    auto* knob = dynamic_cast<IKnobControl*>(g->GetControl(9));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetBitmap().N(), 101);
    plug->CloseWindow();
    EXPECT_EQ(plug->GetUI(), nullptr);
  }
}

// Without the resources every bitmap comes back empty: the layout still
// attaches all thirteen controls (the image ones with empty rectangles), and
// the editor draws and takes clicks without fault.
TEST(EditorLayout, MissingBitmapsGiveEmptyControlsNotFaults) {
  auto plug = test::MakePlugin(44100, 2, 512);
  MirrorDelegate dlg(*plug);
  IGraphicsOffscreen g(dlg, 400, 450, 60, 1.f);
  g.OpenWindow(nullptr);
  bool ready = false;
  EditorLayout(&g, ready);
  EXPECT_TRUE(ready);
  ASSERT_EQ(g.NControls(), 13);
  EXPECT_EQ(g.GetControl(1)->GetRECT().W(), 0.f);
  EXPECT_EQ(g.GetControl(9)->GetRECT(), IRECT(267, 374, 267, 374));
  g.RedrawIfDirty();
  for (const Row& row : kRows) {
    g.OnMouseDown(row.bounds.MW(), row.bounds.MH(), IMouseMod(true));
    g.OnMouseUp(row.bounds.MW(), row.bounds.MH(), IMouseMod(true));
  }
  g.RedrawIfDirty();
  EXPECT_EQ(g.GetPixel(200, 111), COLOR_BLACK); // the display still draws
}
