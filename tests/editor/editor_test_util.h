#pragma once
// Shared pieces of the editor tests: the shipped resources found the way the
// plug-in finds them (the shared resources folder), a delegate that records
// what the editor's controls send and passes it on to a real plug-in, and an
// editor laid out on it offscreen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EditorLayout.h"
#include "IControls.h"
#include "IGraphicsOffscreen.h"
#include "IPlugEditorDelegate.h"
#include "IPlugParameter.h"
#include "Umbergrove.h"
#include "color_check.h"
#include "controls.h"
#include "plugin_harness.h"

namespace edtest {
using namespace iplug::igraphics;

// Points $XDG_DATA_HOME at a folder whose "Umbergrove" entry is the build's
// resources, so the plug-in's own graphics factory finds the bitmaps and
// the font in the shared resources folder.
class SharedResources : public ::testing::Environment {
public:
  void SetUp() override {
    char tmpl[] = "/tmp/umbergrove-editor-test-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    ASSERT_NE(dir, nullptr);
    mDir = dir;
    mLink = mDir + "/Umbergrove";
    ASSERT_EQ(symlink(UMBERGROVE_RESOURCE_DIR, mLink.c_str()), 0);
    setenv("XDG_DATA_HOME", mDir.c_str(), 1);
  }
  void TearDown() override {
    unlink(mLink.c_str());
    rmdir(mDir.c_str());
  }

private:
  std::string mDir, mLink;
};

inline const auto* const gSharedResources = ::testing::AddGlobalTestEnvironment(new SharedResources);

// The plug-in's parameters, mirrored; every edit is recorded and passed on
// to the plug-in as its own editor would pass it.
class MirrorDelegate : public iplug::IEditorDelegate {
public:
  explicit MirrorDelegate(Umbergrove& plug) : IEditorDelegate(kNumParams), mPlug(plug) {
    for (int i = 0; i < kNumParams; ++i) {
      const iplug::IParam& p = *plug.GetParam(i);
      if (p.Type() == iplug::IParam::kTypeEnum)
        GetParam(i)->InitEnum(p.GetName(),
                              static_cast<int>(p.GetDefault()),
                              2,
                              "",
                              0,
                              "",
                              p.GetDisplayTextAtIdx(0),
                              p.GetDisplayTextAtIdx(1));
      else
        GetParam(i)->InitDouble(p.GetName(),
                                p.GetDefault(),
                                p.GetMin(),
                                p.GetMax(),
                                p.GetStep(),
                                p.GetLabel(),
                                0,
                                "",
                                p.GetShape());
      GetParam(i)->Set(p.Value());
    }
  }
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override {
    events.push_back("begin " + std::to_string(paramIdx));
  }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override {
    events.push_back("end " + std::to_string(paramIdx));
  }
  void SendParameterValueFromUI(int paramIdx, double normalized) override {
    events.push_back("perform " + std::to_string(paramIdx));
    GetParam(paramIdx)->SetNormalized(normalized);
    mPlug.SendParameterValueFromUI(paramIdx, normalized);
  }
  std::string Joined() const {
    std::string s;
    for (const auto& e : events)
      s += (s.empty() ? "" : ", ") + e;
    return s;
  }
  std::vector<std::string> events;

private:
  Umbergrove& mPlug;
};

// The editor laid out offscreen on a mirror of a prepared plug-in, with
// every parameter's value shown, as an opening does.
struct LaidOutEditor {
  std::unique_ptr<Umbergrove> plug = test::MakePlugin(44100, 2, 1024);
  MirrorDelegate dlg{*plug};
  IGraphicsOffscreen g{dlg, 400, 450, 60, 1.f};
  bool uiReady = false;

  explicit LaidOutEditor(float scale = 1.f) {
    if (scale != 1.f)
      g.Resize(400, 450, scale);
    g.SetScreenScale(1.f);
    g.SetSharedResourcesSubPath("Umbergrove");
    g.OpenWindow(nullptr);
    EditorLayout(&g, uiReady);
    for (int i = 0; i < kNumParams; ++i)
      g.SetControlValueFromDelegate(i, dlg.GetParam(i)->GetNormalized());
    g.RedrawIfDirty();
  }
  void Click(float x, float y, const IMouseMod& mod = IMouseMod(true)) {
    g.OnMouseDown(x, y, mod);
    g.OnMouseUp(x, y, mod);
  }
  double Param(int idx) const { return dlg.GetParam(idx)->GetNormalized(); }
  IControl* ControlFor(int paramIdx) const {
    for (int i = 0; i < g.NControls(); ++i)
      if (g.GetControl(i)->GetParamIdx() == paramIdx)
        return g.GetControl(i);
    return nullptr;
  }
  IVSpectrumControl* Spectrum() const {
    return dynamic_cast<IVSpectrumControl*>(g.GetControlWithTag(kSpectrumControlTag));
  }
};

using testsupport::Near;
using testsupport::Str;
} // namespace edtest
