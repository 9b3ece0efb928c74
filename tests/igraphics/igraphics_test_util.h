#pragma once
// Shared pieces of the graphics tests: a delegate that records what the
// controls send, PNG fixtures made with Cairo at test time, and a plain
// filled control.

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "IControl.h"
#include "IControls.h"
#include "IGraphicsOffscreen.h"
#include "IPlugEditorDelegate.h"
#include "IPlugParameter.h"
#include "color_check.h"

namespace igtest {
using namespace iplug::igraphics;

// Records the host gesture and every value sent, and stores the value in the
// parameter as the plug-in base would.
class RecordingDelegate : public iplug::IEditorDelegate {
public:
  static constexpr int kSwitchParam = 3;
  explicit RecordingDelegate(int nParams = 4) : IEditorDelegate(nParams) {
    // 0..2: -12..12 dB, default 0 (normalised 0.5); 3: an on/off switch.
    for (int i = 0; i < nParams; ++i) {
      if (i == kSwitchParam)
        GetParam(i)->InitEnum("Switch", 0, 2, "", 0, "", "off", "on");
      else
        GetParam(i)->InitDouble("p", 0.0, -12.0, 12.0, 0.1, "dB");
    }
  }
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override {
    events.push_back("begin " + Idx(paramIdx));
  }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { events.push_back("end " + Idx(paramIdx)); }
  void SendParameterValueFromUI(int paramIdx, double normalized) override {
    events.push_back("perform " + Idx(paramIdx));
    lastValue = normalized;
    GetParam(paramIdx)->SetNormalized(normalized);
  }
  std::string Joined() const {
    std::string s;
    for (const auto& e : events)
      s += (s.empty() ? "" : ", ") + e;
    return s;
  }
  std::vector<std::string> events;
  double lastValue = -1.0;

private:
  static std::string Idx(int i) { return std::to_string(i); }
};

// A folder removed with its files at the end of the test.
class TempDir {
public:
  TempDir() {
    char tmpl[] = "/tmp/igraphics-test-XXXXXX";
    const char* p = mkdtemp(tmpl);
    mPath = p ? p : "/tmp";
  }
  ~TempDir() {
    for (const auto& f : mFiles)
      std::remove(f.c_str());
    rmdir(mPath.c_str());
  }
  std::string File(const std::string& name) {
    mFiles.push_back(mPath + "/" + name);
    return mFiles.back();
  }
  const std::string& Path() const { return mPath; }

private:
  std::string mPath;
  std::vector<std::string> mFiles;
};

// A PNG of width x (frameHeight * colours) pixels, one solid frame per colour,
// stacked from the top.
inline void WriteFramesPNG(const std::string& path, int width, int frameHeight,
                           const std::vector<IColor>& frames) {
  const int n = static_cast<int>(frames.size());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, frameHeight * n);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < n; ++i) {
    const IColor& c = frames[static_cast<size_t>(i)];
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
    cairo_rectangle(cr, 0, i * frameHeight, width, frameHeight);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Fills its rectangle (or a given area, which may reach outside it) and
// counts its draws.
class FillControl : public IControl {
public:
  FillControl(const IRECT& bounds, const IColor& color, int paramIdx = -1)
      : IControl(bounds, paramIdx), mColor(color), mArea(bounds) {}
  void Draw(IGraphics& g) override {
    ++draws;
    g.FillRect(mColor, mArea, &mBlend);
  }
  void SetArea(const IRECT& area) { mArea = area; }
  int draws = 0;

private:
  IColor mColor;
  IRECT mArea;
};

// Runs a drawing function as its Draw.
class LambdaControl : public IControl {
public:
  LambdaControl(const IRECT& bounds, std::function<void(IGraphics&, IControl&)> draw, int paramIdx = -1)
      : IControl(bounds, paramIdx), mDraw(std::move(draw)) {}
  void Draw(IGraphics& g) override { mDraw(g, *this); }

private:
  std::function<void(IGraphics&, IControl&)> mDraw;
};

using testsupport::Near;
using testsupport::Str;
} // namespace igtest
