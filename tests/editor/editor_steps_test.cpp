// The plug-in's editor reactions, through its own editor as a host opens
// it: enabled states, the Fill Below marker, the Sub Mode step, and the idle
// tick that hands the analysis rings to the display.

#include <cmath>

#include "editor_test_util.h"

using namespace edtest;

namespace {
struct OpenEditor {
  std::unique_ptr<Umbergrove> plug;
  // The plug-in's own graphics object: opened without a parent window it
  // draws into an image, as the offscreen one does.
  IGraphicsCairo* g = nullptr;
  explicit OpenEditor(double rate = 44100, int nChans = 2) : plug(test::MakePlugin(rate, nChans, 1024)) {
    Open();
  }
  void Open() {
    plug->OpenWindow(nullptr);
    g = plug->GetUI<IGraphicsCairo>();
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
  e.Edit(kLFE, 0); // the output without the sub an octave down
  // 300 Hz at 44.1 kHz: bin 28 of 4096.
  e.Feed(test::Sine(16384, 44100, 300, 0.5));
  e.plug->OnIdle();
  auto* s = e.Spectrum();
  EXPECT_EQ(s->GetNumBins(), 2049);
  const float high = s->GetOutCurve()[26];

  // 192 kHz: N 16384, 11.72 Hz a bin. The first blocks after the change
  // leave the output silent (the dry path's latency); a copy that still held
  // the old 300 Hz samples would raise bin 111, where they would now appear.
  ASSERT_TRUE(e.plug->Prepare(192000, 1024, 2, 2));
  const std::vector<float> old = s->GetOutCurve();
  e.Feed(test::Sine(8192, 192000, 100, 0.5), 1024);
  e.plug->OnIdle();
  EXPECT_EQ(s->GetNumBins(), 8193);
  EXPECT_NEAR(s->GetBinHz(), 192000.f / 16384.f, 1e-4);
  for (const int k : {26, 111})
    EXPECT_LT(s->GetOutCurve()[static_cast<size_t>(k)], old[static_cast<size_t>(k)]) << k;

  // Then 100 Hz shows between bins 8 and 9, and bin 26 (305 Hz) sinks.
  e.Feed(test::Sine(60000, 192000, 100, 0.5), 1024);
  e.plug->OnIdle();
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

// The whole editor with live curves at draw scales 1 and 1.5: each control
// shows the same picture at both scales. With UMBERGROVE_EDITOR_PNG_DIR set
// the two renders are written there for a look.
TEST(EditorPicture, TheSamePictureAtScaleOneAndOneAndAHalf) {
  const test::Stereo in = [] {
    test::Stereo kick = test::Sine(44100, 44100, 55, 0.4);
    const test::Stereo high = test::Sine(44100, 44100, 220, 0.2, 330);
    const test::Stereo noise = test::Noise(44100, 77, 0.05);
    for (size_t i = 0; i < kick.size(); ++i) {
      kick.l[i] += high.l[i] + noise.l[i];
      kick.r[i] += high.r[i] + noise.r[i];
    }
    return kick;
  }();
  std::vector<IRECT> rects;
  std::vector<std::vector<int>> means;
  for (const float scale : {1.f, 1.5f}) {
    OpenEditor e;
    e.g->Resize(400, 450, scale);
    for (size_t pos = 0; pos + 2048 <= in.size(); pos += 2048) {
      test::Stereo block(2048);
      std::copy(in.l.begin() + static_cast<long>(pos),
                in.l.begin() + static_cast<long>(pos + 2048),
                block.l.begin());
      std::copy(in.r.begin() + static_cast<long>(pos),
                in.r.begin() + static_cast<long>(pos + 2048),
                block.r.begin());
      e.Feed(block, 512);
      e.plug->OnIdle();
    }
    e.g->RedrawIfDirty();
    if (const char* dir = std::getenv("UMBERGROVE_EDITOR_PNG_DIR"))
      e.g->WritePNG((std::string(dir) + "/editor@" + std::to_string(scale) + ".png").c_str());
    EXPECT_EQ(e.g->PixelWidth(), static_cast<int>(400 * scale));
    // The mean colour over each control's rectangle.
    std::vector<int> m;
    for (int i = 1; i < e.g->NControls(); ++i) {
      const IRECT r = e.g->GetControl(i)->GetRECT();
      long sum[3] = {0, 0, 0};
      long n = 0;
      for (int y = static_cast<int>(r.T * scale); y < static_cast<int>(r.B * scale); ++y)
        for (int x = static_cast<int>(r.L * scale); x < static_cast<int>(r.R * scale); ++x) {
          const IColor c = e.g->GetPixel(x, y);
          sum[0] += c.R;
          sum[1] += c.G;
          sum[2] += c.B;
          ++n;
        }
      for (const long s : sum)
        m.push_back(static_cast<int>(s / std::max(1L, n)));
    }
    means.push_back(m);
  }
  ASSERT_EQ(means[0].size(), means[1].size());
  for (size_t i = 0; i < means[0].size(); ++i)
    EXPECT_NEAR(means[0][i], means[1][i], 12) << "control " << (i / 3 + 1);
}
