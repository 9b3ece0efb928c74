// The plug-in's editor reactions, through its own editor as a host opens
// it: enabled states, the Fill Below marker, the Sub Mode step, and the idle
// tick that hands the analysis rings to the display.

#include <cmath>

#include "editor_test_util.h"

using namespace edtest;

namespace {
struct OpenEditor {
  std::unique_ptr<Umbergrove> plug;
  IGraphicsOffscreen* g = nullptr;
  explicit OpenEditor(double rate = 44100, int nChans = 2) : plug(test::MakePlugin(rate, nChans, 1024)) {
    Open();
  }
  void Open() {
    plug->OpenWindow(nullptr);
    g = plug->GetUI<IGraphicsOffscreen>();
  }
  IVSpectrumControl* Spectrum() const {
    return dynamic_cast<IVSpectrumControl*>(g->GetControlWithTag(kSpectrumControlTag));
  }
  IControl* ControlFor(int paramIdx) const {
    for (int i = 0; i < g->NControls(); ++i)
      if (g->GetControl(i)->GetParamIdx() == paramIdx)
        return g->GetControl(i);
    return nullptr;
  }
  // An edit from the editor, as a control sends it.
  void Edit(int paramIdx, double value) {
    plug->SendParameterValueFromUI(paramIdx, plug->GetParam(paramIdx)->ToNormalized(value));
  }
  void Feed(const test::Stereo& in, int block = 512) { test::Run(*plug, in, block); }
};
} // namespace

TEST(EditorSteps, MonoInputDisablesSubModeAtTheNextCall) {
  struct Case {
    int nChans;
    bool disabled;
  } cases[] = {{1, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nChans);
    OpenEditor e(44100, c.nChans);
    EXPECT_FALSE(e.ControlFor(kSubStereoMode)->IsDisabled()); // no block seen yet
    e.Feed(test::Stereo(256));
    EXPECT_FALSE(e.ControlFor(kSubStereoMode)->IsDisabled());
    e.plug->OnParamChangeUI(kLFETiming, iplug::kHost);
    EXPECT_EQ(e.ControlFor(kSubStereoMode)->IsDisabled(), c.disabled);
  }
}

TEST(EditorSteps, OpeningReconfiguresThePitchShifterOnce) {
  auto plug = test::MakePlugin(44100, 2, 512);
  for (int opening = 0; opening < 2; ++opening) {
    const uint32_t before = plug->GetStretchSetUpRequests();
    plug->OpenWindow(nullptr);
    EXPECT_EQ(plug->GetStretchSetUpRequests(), before + 1);
    plug->CloseWindow();
  }
}

TEST(EditorSteps, OutputHPFKnobFollowsTheHPFSwitch) {
  OpenEditor e;
  IControl* knob = e.ControlFor(kOutputHPF);
  EXPECT_FALSE(knob->IsDisabled()); // HPF "Out" by default
  e.Edit(kHPF, 0);
  EXPECT_TRUE(knob->IsDisabled());
  e.Edit(kHPF, 1);
  EXPECT_FALSE(knob->IsDisabled());
}

TEST(EditorSteps, TheMarkerFollowsFillBelowInSinglePrecision) {
  OpenEditor e;
  EXPECT_FLOAT_EQ(e.Spectrum()->GetFillBelowPos(), 0.2641604f); // placed at opening
  struct Case {
    double hz;
    float pos;
  } cases[] = {{40, 0.1666667f}, {80, 1.f / 3.f}, {100, 0.3869880f}, {160, 0.5f}, {60, 0.2641604f}};
  for (const Case& c : cases) {
    e.Edit(kFillBelow, c.hz);
    EXPECT_NEAR(e.Spectrum()->GetFillBelowPos(), c.pos, 2e-7) << c.hz;
  }
}

TEST(EditorSteps, BypassFreezesTheCurvesWhileTheMarkerStillMoves) {
  OpenEditor e;
  e.Feed(test::Sine(16384, 44100, 300, 0.5));
  e.plug->OnIdle();
  const std::vector<float> shown = e.Spectrum()->GetOutCurve();
  EXPECT_NE(shown[28], 0.1f);

  e.Edit(kBypass, 1);
  e.Feed(test::Sine(8192, 44100, 100, 0.5));
  e.plug->OnIdle();
  EXPECT_EQ(e.Spectrum()->GetOutCurve(), shown);

  e.Edit(kFillBelow, 160);
  e.g->RedrawIfDirty();
  const float x = 38 + 346 * 0.5f;
  EXPECT_GT(e.g->GetPixel(static_cast<int>(x), 111).R, e.g->GetPixel(static_cast<int>(x) + 6, 111).R);

  e.Edit(kBypass, 0);
  e.Feed(test::Sine(8192, 44100, 100, 0.5));
  e.plug->OnIdle();
  EXPECT_NE(e.Spectrum()->GetOutCurve(), shown);
}

TEST(EditorSteps, AClosedEditorCopiesNothingAndLeavesTheAudioFresh) {
  OpenEditor e;
  e.plug->CloseWindow();
  e.Feed(test::Sine(16384, 44100, 300, 0.5));
  for (int tick = 0; tick < 3; ++tick)
    e.plug->OnIdle();
  // The audio of the closed time is still fresh: the first tick after
  // reopening shows it without a new block.
  e.Open();
  EXPECT_EQ(e.Spectrum()->GetOutCurve()[28], 0.1f);
  e.plug->OnIdle();
  EXPECT_GT(e.Spectrum()->GetOutCurve()[28], 0.1f);
  // Consumed: a second tick changes nothing.
  const std::vector<float> shown = e.Spectrum()->GetOutCurve();
  e.plug->OnIdle();
  EXPECT_EQ(e.Spectrum()->GetOutCurve(), shown);
}

TEST(EditorSteps, ARateChangeBetweenTwoTicksAnalysesOnlyTheNewRing) {
  OpenEditor e;
  // 300 Hz at 44.1 kHz: bin 28 of 4096.
  e.Feed(test::Sine(16384, 44100, 300, 0.5));
  e.plug->OnIdle();
  auto* s = e.Spectrum();
  EXPECT_EQ(s->GetNumBins(), 2049);
  const float high = s->GetOutCurve()[26];

  // 192 kHz: N 16384, 11.72 Hz a bin; 100 Hz lies between bins 8 and 9, and
  // bin 26 (305 Hz) holds nothing of the new signal.
  ASSERT_TRUE(e.plug->Prepare(192000, 1024, 2, 2));
  e.Feed(test::Sine(60000, 192000, 100, 0.5), 1024);
  e.plug->OnIdle();
  EXPECT_EQ(s->GetNumBins(), 8193);
  EXPECT_NEAR(s->GetBinHz(), 192000.f / 16384.f, 1e-4);
  const auto& out = s->GetOutCurve();
  EXPECT_LT(out[26], high);
  int peak = 1;
  for (int k = 1; k < 60; ++k)
    if (out[static_cast<size_t>(k)] > out[static_cast<size_t>(peak)])
      peak = k;
  EXPECT_TRUE(peak == 8 || peak == 9) << peak;
}

TEST(EditorSteps, NeitherCallbackTouchesAMissingDisplay) {
  OpenEditor e;
  e.g->RemoveAllControls();
  e.Feed(test::Sine(4096, 44100, 300, 0.5));
  e.plug->OnIdle();
  e.Edit(kFillBelow, 100);
  e.Edit(kHPF, 0);
  SUCCEED();
}
