// Editor drawing cost per frame: a full redraw of an editor shaped like the
// plug-in's (background, six switches, two sliders, three film-strip knobs
// with value texts, a spectrum area with grid and two 945-point curves) at
// draw scale 1 and 1.5, one dirty knob, and a frame where nothing changed
// (the baseline: what the editor costs while idle).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "IControl.h"
#include "IControls.h"
#include "IGraphicsOffscreen.h"
#include "IPlugEditorDelegate.h"
#include "IPlugParameter.h"

using namespace iplug::igraphics;

namespace {
// Draws one filled circle per frame, stacked down a strip whose frames are h/frames tall, with
// green rising with the index, and saves it as PNG. For TrimKnob, 10100/101 gives 100-pixel frames
// with circles of radius 45.
void WriteStrip(const std::string& path, int w, int h, int frames) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  const double fh = static_cast<double>(h) / frames;
  for (int i = 0; i < frames; ++i) {
    cairo_set_source_rgba(cr, 0.2, 0.2 + 0.6 * i / frames, 0.3, 1.0);
    cairo_arc(cr, w / 2.0, fh * i + fh / 2, std::min<double>(w, fh) * 0.45, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

// Eleven parameters, each -12 to 12 dB in 0.1 steps starting at 0, so every parameter index the
// controls use (0 to 10) exists and formats a value text.
class Delegate : public iplug::IEditorDelegate {
public:
  Delegate() : IEditorDelegate(11) {
    for (int i = 0; i < 11; ++i)
      GetParam(i)->InitDouble("p", 0.0, -12.0, 12.0, 0.1, "dB");
  }
};

// A knob as the plug-in draws it: a strip frame and its value text.
class TextKnob : public IBKnobControl {
public:
  TextKnob(const IRECT& r, const IBitmap& b, int p, const IText& t) : IBKnobControl(r, b, p) { mText = t; }
  // The strip frame is drawn first and the value text over it, in the bottom 18 pixels moved down
  // 4, so each knob redraw also pays for formatting and rendering text.
  void Draw(IGraphics& g) override {
    IBKnobControl::Draw(g);
    WDL_String s;
    GetParam()->GetDisplayWithLabel(s);
    g.DrawText(mText, s.Get(), mRECT.GetFromBottom(18).GetTranslated(0, 4));
  }
};

class TextSlider : public IBSliderControl {
public:
  TextSlider(float x, float y, const IBitmap& h, const IBitmap& t, int p, const IText& text)
      : IBSliderControl(x, y, 132, h, t, p, EDirection::Horizontal, 1.0) {
    mText = text;
    // The rectangle becomes 132 by 30 after the base constructor has run; Draw then puts the value
    // text in its bottom 18 pixels.
    SetRECT(IRECT(x, y, x + 132, y + 30));
  }
  void Draw(IGraphics& g) override {
    IBSliderControl::Draw(g);
    WDL_String s;
    GetParam()->GetDisplayWithLabel(s);
    g.DrawText(mText, s.Get(), mRECT.GetFromBottom(18).GetTranslated(0, 4));
  }
};

class Spectrum : public IControl {
public:
  explicit Spectrum(const IRECT& r) : IControl(r) {}
  // Per frame this draws a black fill, a tinted band over the left 26% with a 3-pixel line at its
  // edge, a 6 by 10 grid and a frame. It then strokes two paths of 236·4 = 944 segments each. Each
  // sub-step of a quarter index goes to a log2-spaced x, and its height follows a sine of i
  // shifted by the curve index.
  void Draw(IGraphics& g) override {
    const IRECT& r = mRECT;
    g.FillRect(COLOR_BLACK, r, &mBlend);
    g.FillRect(IColor(65, 255, 50, 0), IRECT(r.L, r.T, r.L + r.W() * 0.26f, r.B));
    g.DrawVerticalLine(IColor(120, 255, 50, 0), r, 0.26f, &mBlend, 3.f);
    g.DrawGrid(COLOR_GRAY, r, r.W() / 6.f, r.H() / 10.f, &mBlend, 1.f);
    g.DrawRect(COLOR_WHITE, r, &mBlend, 1.f);
    for (int curve = 0; curve < 2; ++curve) {
      g.PathClear();
      g.PathMoveTo(r.L, r.B - r.H() * 0.1f);
      for (int i = 1; i <= 236; ++i)
        for (int t = 0; t < 4; ++t) {
          const float f = (std::log2((i + t * 0.25f) * 10.77f) - 4.321928f) / 6.f;
          g.PathLineTo(r.L + r.W() * f, r.B - r.H() * (0.3f + 0.2f * std::sin(i * 0.1f + curve)));
        }
      g.PathStroke(IPattern(curve ? IColor(185, 255, 255, 0) : COLOR_RED), 1.7f);
    }
  }
};

// Writes the images into a fresh temporary folder, then builds a 400 by 450 offscreen editor at
// the requested scale and attaches its controls. dlg is declared before g, so g, which is built on
// dlg, is destroyed first.
struct Editor {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
  char dirTemplate[32] = "/tmp/igraphics-bench-XXXXXX";
  std::string dir;
  Delegate dlg;
  std::unique_ptr<IGraphicsOffscreen> g;
  IControl* knob = nullptr;

  explicit Editor(float scale) {
    // The files carry the @2x suffix, while the loads below name them without it.
    dir = mkdtemp(dirTemplate);
    const struct {
      const char* name;
      int w, h, frames;
    } images[] = {{"Background@2x.png", 800, 900, 1},
                  {"BypassBtn@2x.png", 59, 118, 2},
                  {"SmallBtn@2x.png", 34, 68, 2},
                  {"ModeBtn@2x.png", 65, 130, 2},
                  {"PolBtn@2x.png", 34, 68, 2},
                  {"Slider@2x.png", 34, 34, 1},
                  {"SliderBkg@2x.png", 264, 60, 1},
                  {"TrimKnob@2x.png", 100, 10100, 101},
                  {"SmallKnob@2x.png", 84, 6200, 100}};
    for (const auto& i : images)
      WriteStrip(dir + "/" + i.name, i.w, i.h, i.frames);
    g = std::make_unique<IGraphicsOffscreen>(dlg, 400, 450, 60, 1.f);
    g->SetScaleConstraints(0.67f, 1.5f);
    // The editor is created at scale 1 and then resized; the 0.67 to 1.5 constraints set first
    // admit the benchmarks' 1.5.
    g->Resize(400, 450, scale);
    g->AddResourcePath(dir);
    g->OpenWindow(nullptr);
    g->AttachBackground("Background.png");
    g->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_GRAY, COLOR_GRAY, COLOR_GRAY, 17.f);
    const IText value(
        17.f, COLOR_RED, "Poppins-Medium", EAlign::Center, EVAlign::Bottom, 0.f, COLOR_WHITE, COLOR_BLACK);
    // Each switch's last argument is its parameter index; the 2 is the number of frames in the
    // strip.
    g->AttachControl(new IBSwitchControl(344, 384, g->LoadBitmap("BypassBtn.png", 2), 0));
    const IBitmap small = g->LoadBitmap("SmallBtn.png", 2);
    g->AttachControl(new IBSwitchControl(345, 230, small, 7));
    g->AttachControl(new IBSwitchControl(297, 230, small, 5));
    g->AttachControl(new IBSwitchControl(184, 391, small, 6));
    g->AttachControl(new IBSwitchControl(239, 222, g->LoadBitmap("ModeBtn.png", 2), 9));
    g->AttachControl(new IBSwitchControl(321, 315, g->LoadBitmap("PolBtn.png", 2), 8));
    const IBitmap handle = g->LoadBitmap("Slider.png"), track = g->LoadBitmap("SliderBkg.png");
    g->AttachControl(new TextSlider(87, 228, handle, track, 2, value));
    g->AttachControl(new TextSlider(152, 314, handle, track, 10, value));
    const IBitmap trim = g->LoadBitmap("TrimKnob.png", 101);
    knob = g->AttachControl(new TextKnob(IRECT(267, 374, 317, 424), trim, 3, value));
    g->AttachControl(new TextKnob(IRECT(72, 292, 122, 342), trim, 1, value));
    g->AttachControl(new TextKnob(IRECT(212, 389, 254, 420), g->LoadBitmap("SmallKnob.png", 100), 4, value));
    g->AttachControl(new Spectrum(IRECT(38, 34, 384, 206)), 0);
    g->EnableMouseOver(true);
    // One redraw up front, so every benchmark starts with all controls drawn and nothing dirty.
    g->RedrawIfDirty();
  }
  ~Editor() {
    // The graphics are released before their image files and the folder are removed; rmdir only
    // succeeds once the folder is empty.
    g.reset();
    for (const char* n : {"Background",
                          "BypassBtn",
                          "SmallBtn",
                          "ModeBtn",
                          "PolBtn",
                          "Slider",
                          "SliderBkg",
                          "TrimKnob",
                          "SmallKnob"})
      std::remove((dir + "/" + n + "@2x.png").c_str());
    rmdir(dir.c_str());
  }
};

// Every control is marked dirty each iteration, so each RedrawIfDirty draws the whole editor.
// Arguments 100 and 150 give draw scales 1.0 and 1.5.
void BM_FullRedraw(benchmark::State& state) {
  Editor e(static_cast<float>(state.range(0)) / 100.f);
  for (auto _ : state) {
    e.g->SetAllControlsDirty();
    benchmark::DoNotOptimize(e.g->RedrawIfDirty());
  }
}
BENCHMARK(BM_FullRedraw)->Arg(100)->Arg(150)->ArgName("scale%")->Unit(benchmark::kMillisecond);

void BM_OneDirtyKnob(benchmark::State& state) {
  Editor e(static_cast<float>(state.range(0)) / 100.f);
  double v = 0.0;
  for (auto _ : state) {
    // Alternates 0.9, 0.1, 0.9, and so on, starting from v = 0, so every iteration changes
    // parameter 3 and dirties the trim knob bound to it.
    v = v > 0.5 ? 0.1 : 0.9;
    e.g->SetControlValueFromDelegate(3, v);
    benchmark::DoNotOptimize(e.g->RedrawIfDirty());
  }
}
BENCHMARK(BM_OneDirtyKnob)->Arg(100)->Arg(150)->ArgName("scale%")->Unit(benchmark::kMillisecond);

void BM_NothingChanged(benchmark::State& state) {
  // Nothing is changed between calls, so RedrawIfDirty only has to find that no control is dirty.
  Editor e(1.f);
  for (auto _ : state)
    benchmark::DoNotOptimize(e.g->RedrawIfDirty());
}
BENCHMARK(BM_NothingChanged)->Unit(benchmark::kMicrosecond);
} // namespace
