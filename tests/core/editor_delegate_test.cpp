// The editor delegate driven as a format wrapper's view would drive it, with a
// graphics object that records what the delegate asks of it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "IGraphicsEditorDelegate.h"
#include "test_plug.h"

using iplug::igraphics::IGraphics;
using iplug::igraphics::IGraphicsEditor;

namespace {
// Declared early because EditorPlug::Editor() names it before its definition below.
class FakeGraphics;

class EditorPlug : public TestPlug {
public:
  // The editor logs into this object: close it while the log still exists.
  ~EditorPlug() override { CloseWindow(); }

  void OnRestoreState() override { IPlugDirect::OnRestoreState(); }
  // Logged so tests can see that the plug-in hears of the close before the window closes and the
  // object is deleted.
  void OnUIClose() override { mCalls.push_back("ui close"); }
  // Counts idle calls; the timer test expects exactly one per OnTimer.
  void OnIdle() override { ++mIdleTicks; }

  // Installs a factory making FakeGraphics, and a layout that logs.
  void InstallEditor();

  // Null whenever no editor is open. FakeGraphics' destructor asks it whether the object is still
  // registered at deletion.
  FakeGraphics* Editor() const { return GetUI<FakeGraphics>(); }

  int mIdleTicks = 0;
  // mMade counts factory calls and mLive counts objects alive now. The two flags make the next
  // factory or layout call throw.
  int mMade = 0;
  int mLive = 0;
  bool mThrowInFactory = false;
  bool mThrowInLayout = false;
};

// Each request from the delegate becomes a line in the plug-in's mCalls. The object keeps the
// size, scale and values it was sent so tests can read them back.
class FakeGraphics : public IGraphicsEditor {
public:
  // Pointers rather than references, so a test can redirect the log and the live counter before
  // the plug-in is destroyed.
  explicit FakeGraphics(EditorPlug& plug) : mPlug(&plug), mLog(&plug.mCalls), mLive(&plug.mLive) { ++*mLive; }
  ~FakeGraphics() override {
    --*mLive;
    // Records whether the plug-in still reported this object as its editor at deletion. The close
    // test expects plain "deleted", which shows the editor was cleared first.
    mLog->push_back(mPlug && mPlug->Editor() ? "deleted, still the editor" : "deleted");
  }

  // The delegate and the layout see this object only as an opaque IGraphics.
  IGraphics* GetGraphics() override { return reinterpret_cast<IGraphics*>(this); }
  void* OpenWindow(void* pParent) override {
    mLog->push_back(pParent ? "open in parent" : "open");
    // mView's address serves as the native view, so tests can tell which object's window was
    // opened.
    return &mView;
  }
  void CloseWindow() override { mLog->push_back("close"); }
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  float GetDrawScale() const override { return mScale; }
  void Resize(int w, int h, float scale) override {
    // std::to_string prints six decimals, so substr(0, 4) turns 1.5 into "1.50".
    mLog->push_back("resize " + std::to_string(w) + "x" + std::to_string(h) + " at " +
                    std::to_string(scale).substr(0, 4));
    mWidth = w;
    mHeight = h;
    mScale = scale;
  }
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue) override {
    mLog->push_back("control " + std::to_string(paramIdx));
    mValues.emplace_back(paramIdx, normalizedValue);
  }

  // Where the object reports; a test that destroys the plug-in points them
  // elsewhere first.
  EditorPlug* mPlug;
  std::vector<std::string>* mLog;
  int* mLive;
  int mView = 0;
  int mWidth = 300;
  int mHeight = 200;
  float mScale = 1.f;
  std::vector<std::pair<int, double>> mValues;
};

void EditorPlug::InstallEditor() {
  mMakeGraphicsFunc = [this]() -> IGraphicsEditor* {
    // The throw comes before the count, so a failing factory leaves mMade unchanged and creates no
    // object.
    if (mThrowInFactory)
      throw std::bad_alloc();
    ++mMade;
    return new FakeGraphics(*this);
  };
  mLayoutFunc = [this](IGraphics* pGraphics) {
    // The layout must receive the very object the plug-in already holds, so the editor is
    // registered before layout runs.
    EXPECT_EQ(reinterpret_cast<void*>(pGraphics), static_cast<void*>(Editor())) << "laid out as the editor";
    mCalls.push_back("layout");
    if (mThrowInLayout)
      throw std::runtime_error("layout");
  };
}

// Each parameter's value to the controls, then OnParamChangeUI, index by index.
std::vector<std::string> ValuesToEditor() {
  std::vector<std::string> calls;
  // For three parameters this gives control 0, ui 0, control 1, ui 1, control 2, ui 2.
  for (int i = 0; i < kTestNumParams; ++i) {
    calls.push_back("control " + std::to_string(i));
    calls.push_back("ui " + std::to_string(i));
  }
  return calls;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
} // namespace

TEST(EditorDelegate, OpeningLaysOutTheEditorAndSendsItEveryValue) {
  EditorPlug plug;
  plug.InstallEditor();
  int parent = 0;
  // The parent only has to be non-null; that alone makes the log read "open in parent".
  void* view = plug.OpenWindow(&parent);

  ASSERT_NE(plug.Editor(), nullptr);
  EXPECT_EQ(view, &plug.Editor()->mView);
  EXPECT_EQ(plug.mCalls, Concat({"open in parent", "layout"}, ValuesToEditor()));
  // Switch on (1), gain 0 dB in -12..12 and 200 Hz on the exponential
  // 20..2000 Hz travel are the normalised 1, 0.5 and 0.5.
  const std::vector<std::pair<int, double>> expected = {
      {kTestSwitch, 1.0}, {kTestGain, 0.5}, {kTestFreq, 0.5}};
  ASSERT_EQ(plug.Editor()->mValues.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(plug.Editor()->mValues[i].first, expected[i].first);
    EXPECT_NEAR(plug.Editor()->mValues[i].second, expected[i].second, 1e-12);
  }

  // A second opening while the editor is open makes nothing new.
  plug.mCalls.clear();
  // The same view comes back with nothing logged and no second factory call.
  EXPECT_EQ(plug.OpenWindow(&parent), view);
  EXPECT_EQ(plug.mMade, 1);
  EXPECT_TRUE(plug.mCalls.empty());
}

TEST(EditorDelegate, ClosingDropsTheEditorAndReopeningRestoresItsSizeAndScale) {
  EditorPlug plug;
  plug.InstallEditor();
  plug.OpenWindow(nullptr);
  // Resizing through the object itself must be remembered by the delegate for the next opening.
  plug.Editor()->Resize(450, 300, 1.5f);
  plug.mCalls.clear();

  plug.CloseWindow();
  // The editor is gone for the plug-in's code before the object is deleted.
  EXPECT_EQ(plug.mCalls, (std::vector<std::string>{"ui close", "close", "deleted"}));
  EXPECT_EQ(plug.Editor(), nullptr);
  EXPECT_FALSE(plug.IsEditorOpen());
  EXPECT_EQ(plug.mLive, 0);

  plug.mCalls.clear();
  // A second close finds no editor and must not reach OnUIClose or any object.
  plug.CloseWindow();
  EXPECT_TRUE(plug.mCalls.empty()) << "closing without an editor does nothing";

  plug.OpenWindow(nullptr);
  EXPECT_EQ(plug.mMade, 2) << "a new object for every opening";
  ASSERT_GE(plug.mCalls.size(), 2u);
  // The new object is resized to 450x300 at scale 1.5 before its window opens.
  EXPECT_EQ(plug.mCalls[0], "resize 450x300 at 1.50");
  EXPECT_EQ(plug.mCalls[1], "open");
}

TEST(EditorDelegate, WithoutAFactoryThereIsNoEditor) {
  EditorPlug plug;
  EXPECT_EQ(plug.OpenWindow(nullptr), nullptr);
  EXPECT_FALSE(plug.IsEditorOpen());
  plug.CloseWindow();
  EXPECT_TRUE(plug.mCalls.empty());
}

TEST(EditorDelegate, ValuesFromTheDelegateReachTheControlsOnlyWhileTheEditorIsOpen) {
  struct Case {
    const char* what;
    int paramIdx;
    double value;
    bool normalized;
    bool reachesControls;
    double expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Before opening, only OnParamChangeUI runs. Once open, the control gets the normalised value
  // first. A frequency of 200 Hz in the exponential 20..2000 range is log(10)/log(100) = 0.5,
  // while 5000 Hz and 1.5 clamp to 1. NaN and an index past the last parameter never reach the
  // controls.
  const Case cases[] = {
      {"normalised", kTestGain, 0.25, true, true, 0.25},
      {"real value through the shape", kTestFreq, 200.0, false, true, 0.5},
      {"real value beyond the range", kTestFreq, 5000.0, false, true, 1.0},
      {"normalised beyond 1", kTestGain, 1.5, true, true, 1.0},
      {"not a number", kTestGain, nan, true, false, 0.0},
      {"unknown parameter", kTestNumParams, 0.5, true, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorPlug plug;
    plug.InstallEditor();
    plug.SendParameterValueFromDelegate(c.paramIdx, c.value, c.normalized);
    EXPECT_EQ(plug.mCalls, std::vector<std::string>{"ui " + std::to_string(c.paramIdx)});

    plug.OpenWindow(nullptr);
    plug.Editor()->mValues.clear();
    plug.mCalls.clear();
    plug.SendParameterValueFromDelegate(c.paramIdx, c.value, c.normalized);
    std::vector<std::string> expected;
    if (c.reachesControls)
      expected.push_back("control " + std::to_string(c.paramIdx));
    expected.push_back("ui " + std::to_string(c.paramIdx));
    EXPECT_EQ(plug.mCalls, expected);
    if (c.reachesControls) {
      ASSERT_EQ(plug.Editor()->mValues.size(), 1u);
      EXPECT_NEAR(plug.Editor()->mValues[0].second, c.expected, 1e-12);
    }
    EXPECT_TRUE(plug.mForwarded.empty()) << "the engine is not told";
  }
}

TEST(EditorDelegate, RestoringAStateShowsEveryValueInTheEditor) {
  EditorPlug plug;
  plug.InstallEditor();
  plug.OpenWindow(nullptr);
  plug.Editor()->mValues.clear();
  plug.mCalls.clear();

  iplug::IByteChunk chunk;
  // Doubles are read in parameter order: switch 0, gain 6 dB and frequency 2000 Hz. Normalised, 6
  // in -12..12 is 0.75 and 2000 is the top of its range, 1.
  for (double v : {0.0, 6.0, 2000.0})
    chunk.PutDouble(v);
  ASSERT_TRUE(plug.RestoreState(chunk));

  std::vector<std::string> expected;
  for (int i = 0; i < kTestNumParams; ++i) {
    expected.push_back("change " + std::to_string(i));
    expected.push_back("ui " + std::to_string(i));
  }
  // Every parameter's change and UI calls come first; only then is the whole set sent to the
  // editor.
  EXPECT_EQ(plug.mCalls, Concat(expected, ValuesToEditor()));
  ASSERT_EQ(plug.Editor()->mValues.size(), 3u);
  EXPECT_EQ(plug.Editor()->mValues[0].second, 0.0);
  EXPECT_NEAR(plug.Editor()->mValues[1].second, 0.75, 1e-12);
  EXPECT_NEAR(plug.Editor()->mValues[2].second, 1.0, 1e-12);
}

TEST(EditorDelegate, AFailedOpeningKeepsNoEditor) {
  struct Case {
    const char* what;
    bool inFactory;
    bool inLayout;
    std::vector<std::string> calls;
  };
  // A throwing factory leaves an empty log. A throwing layout comes after the window opened, so it
  // must be closed and the object deleted.
  const Case cases[] = {
      {"factory", true, false, {}},
      // A window that was opened is closed again before the object goes.
      {"layout", false, true, {"open", "layout", "close", "deleted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorPlug plug;
    plug.InstallEditor();
    plug.mThrowInFactory = c.inFactory;
    plug.mThrowInLayout = c.inLayout;
    EXPECT_ANY_THROW(plug.OpenWindow(nullptr));
    EXPECT_FALSE(plug.IsEditorOpen());
    EXPECT_EQ(plug.mLive, 0);
    EXPECT_EQ(plug.mCalls, c.calls);

    // Clearing both flags shows the failure left no state that blocks the next opening.
    plug.mThrowInFactory = plug.mThrowInLayout = false;
    EXPECT_NE(plug.OpenWindow(nullptr), nullptr) << "the next opening works";
  }
}

TEST(EditorDelegate, DestroyingThePlugInDeletesAnEditorLeftOpen) {
  auto plug = std::make_unique<EditorPlug>();
  plug->InstallEditor();
  plug->OpenWindow(nullptr);
  FakeGraphics* editor = plug->Editor();
  ASSERT_NE(editor, nullptr);
  std::vector<std::string> log;
  int live = 1;
  // The plug-in's log and counter die with it, so the editor is pointed at locals. A null mPlug
  // stops its destructor calling Editor() on the dying plug-in. "ui close" would go to the
  // plug-in's own mCalls, not into this log.
  editor->mPlug = nullptr;
  editor->mLog = &log;
  editor->mLive = &live;

  plug.reset();
  EXPECT_EQ(live, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"close", "deleted"}));
}

TEST(EditorDelegate, TheWrapperTickRunsOnIdle) {
  EditorPlug plug;
  plug.OnTimer();
  plug.OnTimer();
  EXPECT_EQ(plug.mIdleTicks, 2);
}
