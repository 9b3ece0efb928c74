// The Windows graphics object under Wine: its GDI+ primitives probed by
// pixels of real renders (colours, blend weight, clipping, bitmap frames and
// text placement, with the images and the font read from the AAX module's
// resources through its module handle), and its window: what it paints and
// how it passes the mouse on.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "IControl.h"
#include "IControls.h"
#include "IGraphicsWin.h"
#include "IPlugEditorDelegate.h"
#include "IPlugParameter.h"

using namespace iplug::igraphics;

namespace {
// Each graphics object here needs an editor delegate; this one holds a single parameter, "p", from
// 0 to 1 in steps of 0.01, and nothing else.
class Delegate : public iplug::IEditorDelegate {
public:
  Delegate() : IEditorDelegate(1) { GetParam(0)->InitDouble("p", 0.0, 0.0, 1.0, 0.01, ""); }
};

// Runs whatever callback it was given as its Draw, so a test's drawing calls go through the normal
// control redraw path, including the clip to the control's rectangle.
class DrawControl : public IControl {
public:
  DrawControl(const IRECT& r, std::function<void(IGraphics&)> draw) : IControl(r), mDraw(std::move(draw)) {}
  void Draw(IGraphics& g) override { mDraw(g); }

private:
  std::function<void(IGraphics&)> mDraw;
};

// The AAX module, whose resources the graphics object reads.
struct ModuleHandle {
  // Null when UMBERGROVE_AAX_MODULE is unset or LoadLibraryW fails; Frame passes this value to the
  // graphics object either way.
  HMODULE handle = nullptr;
  ModuleHandle() {
    const wchar_t* path = _wgetenv(L"UMBERGROVE_AAX_MODULE");
    handle = path ? LoadLibraryW(path) : nullptr;
  }
  // The library is freed only if it was loaded.
  ~ModuleHandle() {
    if (handle)
      FreeLibrary(handle);
  }
};

// dlg is declared before g because g's constructor takes it, and members are built in declaration
// order; module is built after g but before the constructor body, so its handle is ready when the
// body passes it on.
struct Frame {
  Delegate dlg;
  IGraphicsWin g;
  ModuleHandle module;
  // The window opens with no parent; the tests read the backing image through GetPixel, not a
  // screen.
  explicit Frame(int w = 100, int h = 100) : g(dlg, w, h, 60, 1.f) {
    g.SetWinModuleHandle(module.handle);
    g.OpenWindow(nullptr);
  }
  // Attaches a control covering the whole editor, then redraws once. A fatal assertion in a helper
  // returns only from the helper, so the test body goes on after a failure here.
  void Draw(std::function<void(IGraphics&)> draw) {
    g.AttachControl(new DrawControl(
        IRECT(0, 0, static_cast<float>(g.Width()), static_cast<float>(g.Height())), std::move(draw)));
    ASSERT_TRUE(g.RedrawIfDirty());
  }
  // Coordinates are pixels, which equal points only at scale 1; the scaled tests multiply by the
  // scale themselves.
  IColor Px(int x, int y) const { return g.GetPixel(x, y); }
};

// Columns whose alpha is above half, inside the row band [y0, y1).
IRECT InkBounds(const IGraphicsWin& g, int y0 = 0, int y1 = 1 << 30) {
  IRECT ink;
  // Each pixel with alpha above 127 grows the box by a one-pixel rectangle, so the result is in
  // pixels. The default row end, 1 << 30, is clamped to PixelHeight.
  for (int y = std::max(0, y0); y < std::min(g.PixelHeight(), y1); ++y)
    for (int x = 0; x < g.PixelWidth(); ++x)
      if (g.GetPixel(x, y).A > 127)
        ink = ink.Union(IRECT(static_cast<float>(x), static_cast<float>(y), x + 1.f, y + 1.f));
  // With no inked pixel this is the default IRECT, which the text test checks with Empty().
  return ink;
}

::testing::AssertionResult Near(const IColor& a, const IColor& b, int tol) {
  // Every channel must be within tol, e.g. (255,65,63,64) against (255,64,64,64) passes at tol 1.
  // On failure both colours are printed as A,R,G,B.
  if (std::abs(a.A - b.A) <= tol && std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol &&
      std::abs(a.B - b.B) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.A << "," << a.R << "," << a.G << "," << a.B << ") vs ("
                                       << b.A << "," << b.R << "," << b.G << "," << b.B << ")";
}
} // namespace

TEST(GdiplusDrawing, FillFrameAndLineKeepTheirColoursAndEdges) {
  Frame f;
  f.Draw([](IGraphics& g) {
    g.FillRect(COLOR_RED, IRECT(10, 10, 30, 30));
    g.DrawRect(COLOR_BLUE, IRECT(40, 10, 60, 30), nullptr, 2.f);
    g.DrawLine(COLOR_GREEN, 10, 50.5f, 90, 50.5f);
  });
  EXPECT_EQ(f.Px(20, 20), COLOR_RED);
  // A fill from 10 to 30 covers pixels 10 through 29 exactly, and pixels 9 and 30 stay
  // transparent, so there is no anti-aliased fringe.
  EXPECT_EQ(f.Px(10, 29), COLOR_RED) << "the fill covers its first and last pixels";
  EXPECT_EQ(f.Px(29, 10), COLOR_RED);
  EXPECT_EQ(f.Px(9, 20).A, 0) << "fill leaked left";
  EXPECT_EQ(f.Px(30, 20).A, 0) << "fill leaked right";
  // The 2-point frame is centred on its edge at x = 40, so pixels 39 and 40 are full blue while 37
  // and the inside at 50 stay empty.
  EXPECT_EQ(f.Px(39, 20), COLOR_BLUE) << "outer half of the frame";
  EXPECT_EQ(f.Px(40, 20), COLOR_BLUE) << "inner half of the frame";
  EXPECT_EQ(f.Px(50, 20).A, 0) << "a frame is not filled";
  EXPECT_EQ(f.Px(37, 20).A, 0);
  // y = 50.5 is the centre of row 50, so a 1-point line fills that row alone.
  EXPECT_EQ(f.Px(50, 50), COLOR_GREEN) << "a one-point line on a pixel row";
  EXPECT_EQ(f.Px(50, 49).A, 0);
  EXPECT_EQ(f.Px(50, 51).A, 0);
}

TEST(GdiplusDrawing, PathsAreFilledAndStrokedAntiAliased) {
  Frame f;
  f.Draw([](IGraphics& g) {
    // A triangle whose long edge crosses pixels diagonally.
    g.PathMoveTo(10, 10);
    g.PathLineTo(60, 10);
    g.PathLineTo(10, 60);
    g.PathClose();
    g.PathFill(COLOR_BLUE);
    // A stroke 4 points wide, centred on x = 80.
    g.PathMoveTo(80, 10);
    g.PathLineTo(80, 60);
    g.PathStroke(COLOR_RED, 4.f);
  });
  EXPECT_EQ(f.Px(20, 20), COLOR_BLUE);
  EXPECT_EQ(f.Px(40, 40).A, 0) << "beyond the long edge";
  int partial = 0;
  for (int i = 12; i < 58; ++i) {
    // Pixel (x, 69 - x) spans x + y from 69 to 71, so the edge cuts it diagonally; e.g. x = 20
    // reads pixel (20,49). Of these 46 samples, more than 20 must have alpha strictly between 20
    // and 235.
    const int a = f.Px(i, 70 - i - 1).A; // pixels on the long edge x + y = 70
    partial += a > 20 && a < 235;
  }
  EXPECT_GT(partial, 20) << "the diagonal edge is anti-aliased";
  // Width 4 centred on 80 spans 78 to 82, so pixels 78 through 81 are red and 77 and 82 are empty.
  EXPECT_EQ(f.Px(78, 30), COLOR_RED);
  EXPECT_EQ(f.Px(81, 30), COLOR_RED);
  EXPECT_EQ(f.Px(77, 30).A, 0);
  EXPECT_EQ(f.Px(82, 30).A, 0);
}

TEST(GdiplusDrawing, BlendWeightScalesCoverageAndClobberReplaces) {
  Frame f;
  const IBlend quarter(EBlend::Default, 0.25f);
  const IBlend clobber(EBlend::Clobber, 0.5f);
  f.Draw([&](IGraphics& g) {
    g.FillRect(COLOR_BLACK, IRECT(0, 0, 100, 100));
    g.FillRect(COLOR_WHITE, IRECT(10, 10, 30, 30), &quarter);
    g.FillRect(COLOR_WHITE, IRECT(50, 10, 70, 30), &clobber);
  });
  // 0.25 of 255 is about 64, drawn over opaque black, so each colour channel is 64 and alpha stays
  // 255.
  EXPECT_TRUE(Near(f.Px(20, 20), IColor(255, 64, 64, 64), 1)) << "a quarter of white over black";
  // The black beneath is gone: alpha is the weight, about 128, and the channels are full white.
  EXPECT_TRUE(Near(f.Px(60, 20), IColor(128, 255, 255, 255), 1)) << "half-transparent white replaces black";
}

TEST(GdiplusDrawing, EachControlIsClippedToItsRectangle) {
  Frame f;
  // The control's rectangle is 20 to 40, but it fills 0 to 100; only the clip keeps the red in.
  f.g.AttachControl(new DrawControl(IRECT(20, 20, 40, 40),
                                    [](IGraphics& g) { g.FillRect(COLOR_RED, IRECT(0, 0, 100, 100)); }));
  ASSERT_TRUE(f.g.RedrawIfDirty());
  EXPECT_EQ(f.Px(30, 30), COLOR_RED);
  // The clip is the rectangle grown by three quarters of a point.
  EXPECT_EQ(f.Px(10, 30).A, 0);
  EXPECT_EQ(f.Px(45, 30).A, 0);
  EXPECT_EQ(f.Px(30, 42).A, 0);
  // 20 points plus three quarters of a point on each side is 21.5, and partial pixels can round
  // that outwards, hence the bounds of 19 and 23.
  EXPECT_GT(InkBounds(f.g).W(), 19.f);
  EXPECT_LT(InkBounds(f.g).W(), 23.f);
}

TEST(GdiplusDrawing, ModuleImagesGiveTheirFramesAtEachScale) {
  // The knob strip: 100 frames of 40 points (80 pixels in the double-size file).
  for (float scale : {1.f, 2.f}) {
    SCOPED_TRACE(scale);
    Frame f(100, 100);
    // Keeps 100 by 100 points at the loop's scale, so at scale 2 the backing image is 200 pixels
    // square.
    f.g.Resize(100, 100, scale);
    const IBitmap knob = f.g.LoadBitmap("SmallKnob.png", 100);
    ASSERT_TRUE(knob.IsValid()) << "SmallKnob@2x.png is a resource of the module";
    // At both scales the bitmap reports scale 2, so the double-size file is the one loaded.
    EXPECT_EQ(knob.GetScale(), 2);
    EXPECT_EQ(knob.N(), 100);
    const int fw = knob.FW(), fh = knob.FH();
    EXPECT_GT(fw, 0);
    // FW and FH are in points, and the strip's height is exactly 100 frames.
    EXPECT_EQ(knob.H(), fh * 100);
    const IBitmap background = f.g.LoadBitmap("Background.png");
    ASSERT_TRUE(background.IsValid());
    EXPECT_EQ(background.W(), 400);
    EXPECT_EQ(background.H(), 450);

    // Frame 1 at the top-left, frame 100 to its right: each clipped to its
    // box, the two different.
    f.Draw([&](IGraphics& g) {
      g.DrawBitmap(knob, IRECT(0, 0, static_cast<float>(fw), static_cast<float>(fh)), 1);
      g.DrawBitmap(knob, IRECT(50, 0, 50.f + fw, static_cast<float>(fh)), 100);
    });
    const IRECT ink = InkBounds(f.g);
    EXPECT_GE(ink.L, 0.f);
    // Ink bounds are pixels, so the point limits are scaled, plus one pixel for anti-aliasing.
    EXPECT_LE(ink.R, (50.f + fw) * scale + 1.f) << "a frame stays in its box";
    EXPECT_LE(ink.B, fh * scale + 1.f) << "the next frame is not drawn below";
    int differing = 0;
    // Each pixel of frame 1's box is compared with the one 50 points to its right, in frame 100's
    // box; a tolerance of 8 absorbs resampling.
    for (int y = 0; y < static_cast<int>(fh * scale); ++y)
      for (int x = 0; x < static_cast<int>(fw * scale); ++x)
        differing += !Near(f.Px(x, y), f.Px(x + static_cast<int>(50 * scale), y), 8);
    EXPECT_GT(differing, 20) << "frame 1 and frame 100 differ";
  }
}

TEST(GdiplusDrawing, BitmapBlendAtQuarterWeight) {
  Frame f;
  const IBitmap background = f.g.LoadBitmap("Background.png");
  ASSERT_TRUE(background.IsValid());
  const IBlend quarter(EBlend::Default, 0.25f);
  f.Draw([&](IGraphics& g) {
    g.DrawBitmap(background, IRECT(0, 0, 50, 100), 1);
    g.DrawBitmap(background, IRECT(50, 0, 100, 100), 0.f, 0.f, &quarter);
  });
  // The same image pixel at full and at a quarter weight: a quarter of the
  // coverage, the same colour.
  const IColor full = f.Px(20, 20);
  ASSERT_EQ(full.A, 255) << "the background is opaque";
  const IColor q = f.Px(70, 20);
  // A quarter of 255 is about 64; 2 levels are allowed for rounding.
  EXPECT_NEAR(q.A, 64, 2);
  // A separate frame draws the image opaque, giving the colour that q should keep while only its
  // alpha changes.
  Frame ref;
  ref.Draw([&](IGraphics& g) { g.DrawBitmap(background, IRECT(0, 0, 100, 100), 1); });
  const IColor expected = ref.Px(70, 20);
  EXPECT_NEAR(q.R, expected.R, 3);
  EXPECT_NEAR(q.G, expected.G, 3);
  EXPECT_NEAR(q.B, expected.B, 3);
}

TEST(GdiplusDrawing, ModuleFontTextIsPlacedByItsAlignments) {
  const IRECT box(20, 20, 180, 80);
  struct Case {
    EAlign align;
    EVAlign valign;
  } cases[] = {
      {EAlign::Near, EVAlign::Top}, {EAlign::Center, EVAlign::Middle}, {EAlign::Far, EVAlign::Bottom}};
  IRECT inks[3];
  for (int i = 0; i < 3; ++i) {
    // A fresh frame for each case, so each ink box holds only that case's text.
    Frame t(200, 100);
    ASSERT_TRUE(t.g.LoadFont("Poppins-Medium", "Poppins-Medium.ttf"))
        << "the font is a resource of the module";
    const IText style(17.f,
                      COLOR_RED,
                      "Poppins-Medium",
                      cases[i].align,
                      cases[i].valign,
                      0.f,
                      DEFAULT_TEXTENTRY_BGCOLOR,
                      DEFAULT_TEXTENTRY_FGCOLOR);
    IRECT measured = box;
    // Fills measured with the text's rectangle inside box; the ink checks below are made against
    // it.
    const float advance = t.g.MeasureText(style, "Sub 60 Hz", measured);
    EXPECT_GT(advance, 50.f);
    EXPECT_LT(advance, 100.f);
    t.Draw([&](IGraphics& g) { g.DrawText(style, "Sub 60 Hz", box); });
    inks[i] = InkBounds(t.g);
    ASSERT_FALSE(inks[i].Empty()) << i;
    // The ink lies in the measured box, give or take the side bearings.
    EXPECT_GT(inks[i].L, measured.L - 2.f) << i;
    EXPECT_LT(inks[i].R, measured.R + 2.f) << i;
    EXPECT_GT(inks[i].T, measured.T - 1.f) << i;
    EXPECT_LT(inks[i].B, measured.B + 1.f) << i;
  }
  EXPECT_NEAR(inks[0].L, box.L, 2.f) << "near: at the left edge";
  EXPECT_NEAR(inks[2].R, box.R, 2.f) << "far: at the right edge";
  EXPECT_NEAR(inks[1].MW(), box.MW(), 2.f) << "centred";
  // Poppins: ascent 1.05, descent 0.35 and cap height about 0.7 of the size.
  EXPECT_NEAR(inks[0].T, box.T + 17.f * (1.05f - 0.7f), 1.5f) << "top: the capitals one ascent down";
  // 80 - 17 × 0.35 ≈ 74 for the baseline.
  EXPECT_NEAR(inks[2].B, box.B - 17.f * 0.35f, 1.5f) << "bottom: the baseline one descent up";
  // The middle case's ink is centred on y = 50, the box's middle.
  EXPECT_NEAR(inks[1].MH(), box.MH(), 1.5f) << "middle";
}

namespace {
// Records the mouse as a control sees it, in points.
class MouseRecorder : public IControl {
public:
  explicit MouseRecorder(const IRECT& r) : IControl(r) {}
  // The blue fill lets the window test find the control in the backing image.
  void Draw(IGraphics& g) override { g.FillRect(COLOR_BLUE, GetRECT()); }
  void OnMouseDown(float x, float y, const IMouseMod& mod) override { Add("down", x, y, mod); }
  void OnMouseUp(float x, float y, const IMouseMod& mod) override { Add("up", x, y, mod); }
  // The deltas are truncated to whole points and appended to the entry Add has just pushed.
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override {
    Add("drag", x, y, mod);
    events.back() +=
        " by " + std::to_string(static_cast<int>(dX)) + "," + std::to_string(static_cast<int>(dY));
  }
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override { Add("dblclick", x, y, mod); }
  std::string Joined() const {
    std::string s;
    for (const auto& e : events)
      s += (s.empty() ? "" : "; ") + e;
    return s;
  }
  std::vector<std::string> events;

private:
  // Coordinates are truncated to ints, and only the left button and shift flags are written,
  // giving entries such as "down 20,30 L".
  void Add(const char* what, float x, float y, const IMouseMod& mod) {
    events.push_back(std::string(what) + " " + std::to_string(static_cast<int>(x)) + "," +
                     std::to_string(static_cast<int>(y)) + (mod.L ? " L" : "") + (mod.S ? " S" : ""));
  }
};

struct ParentWindow {
  HWND hwnd = nullptr;
  ParentWindow() {
    WNDCLASSW wc{};
    // DefWindowProcW as the procedure: the parent handles no message itself.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GdiplusTestParent";
    RegisterClassW(&wc);
    // Returns null where there is no display, which the window test asserts first.
    hwnd = CreateWindowExW(0,
                           wc.lpszClassName,
                           L"parent",
                           WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           0,
                           0,
                           400,
                           400,
                           nullptr,
                           nullptr,
                           wc.hInstance,
                           nullptr);
  }
  ~ParentWindow() {
    if (hwnd)
      DestroyWindow(hwnd);
  }
};

void PumpMessages(int ms) {
  const DWORD start = GetTickCount();
  // Unsigned DWORD subtraction keeps the elapsed time right even if the tick count wraps; between
  // checks, every queued message is dispatched, then the loop sleeps 10 ms.
  while (GetTickCount() - start < static_cast<DWORD>(ms)) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

// MAKELPARAM puts x in the low word and y in the high word, the layout mouse messages use.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
} // namespace

TEST(WindowsEditorWindow, MouseReachesTheControlsInPointsAndTheWindowShowsTheDrawing) {
  ParentWindow parent;
  ASSERT_NE(parent.hwnd, nullptr) << "no display for Wine";
  for (float scale : {1.f, 2.f}) {
    SCOPED_TRACE(scale);
    Delegate dlg;
    IGraphicsWin g(dlg, 100, 80, 60, scale);
    auto* recorder = new MouseRecorder(IRECT(10, 10, 60, 60));
    g.AttachControl(recorder);
    HWND view = static_cast<HWND>(g.OpenWindow(parent.hwnd));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetParent(view), parent.hwnd);
    RECT rc{};
    GetClientRect(view, &rc);
    // E.g. at scale 2 the 100 by 80 point editor is 200 by 160 pixels.
    EXPECT_EQ(rc.right, static_cast<LONG>(100 * scale)) << "the window has the editor's size in pixels";
    EXPECT_EQ(rc.bottom, static_cast<LONG>(80 * scale));

    // The frame timer draws; the window shows the backing image.
    PumpMessages(100);
    int w = 0, h = 0;
    const uint32_t* pixels = g.GetPixels(w, h);
    ASSERT_EQ(w, rc.right);
    EXPECT_EQ(g.GetPixel(static_cast<int>(30 * scale), static_cast<int>(30 * scale)), COLOR_BLUE);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // A negative height makes the DIB top-down, so its rows are in the same order as GetPixels'
    // rows; 32 bits per pixel keeps the indices one to one.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // GDI may batch its work, so it is flushed before the bits are read.
    GdiFlush();
    int same = 0;
    for (int i = 0; i < w * h; ++i)
      same += (static_cast<const uint32_t*>(bits)[i] & 0xFFFFFFu) == (pixels[i] & 0xFFFFFFu);
    EXPECT_EQ(same, w * h) << "the window paints what was drawn";
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);

    // Pixels in, points out; a drag reports its steps; the second press of a
    // double-click comes as a double-click (whose release captures nothing).
    const auto px = [scale](int points) { return static_cast<int>(points * scale); };
    // Messages carry pixels; at scale 2, pixel (40,60) must arrive as point (20,30).
    SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, At(px(20), px(30)));
    // MK_SHIFT in wParam gives the S; the move from (20,30) to (25,33) gives "by 5,3".
    SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(px(25), px(33)));
    SendMessageW(view, WM_LBUTTONUP, 0, At(px(25), px(33)));
    SendMessageW(view, WM_LBUTTONDBLCLK, MK_LBUTTON, At(px(40), px(40)));
    SendMessageW(view, WM_LBUTTONUP, 0, At(px(40), px(40)));
    // The last release has no entry, and the double-click press is not also recorded as a down.
    EXPECT_EQ(recorder->Joined(), "down 20,30 L; drag 25,33 L S by 5,3; up 25,33 L; dblclick 40,40 L");

    // Closing must destroy the child window and clear the open state before g leaves scope in this
    // iteration.
    g.CloseWindow();
    EXPECT_FALSE(IsWindow(view));
    EXPECT_FALSE(g.WindowIsOpen());
  }
}

TEST(GdiplusDrawing, ImagesOutsideTheModuleAreFoundByFullPathOrResourceFolder) {
  // A copy of one of the module's images, as a file.
  Frame f;
  HRSRC res = FindResourceA(f.module.handle, "SmallBtn@2x.png", MAKEINTRESOURCEA(10));
  ASSERT_NE(res, nullptr);
  const void* bytes = LockResource(LoadResource(f.module.handle, res));
  char dir[MAX_PATH] = {};
  ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);
  // The @2x in the name lets the folder lookup below find it as the double-size file of
  // "umbergrove-button.png".
  const std::string path = std::string(dir) + "umbergrove-button@2x.png";
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes, 1, SizeofResource(f.module.handle, res), file);
  std::fclose(file);

  const IBitmap byPath = f.g.LoadBitmap(path.c_str(), 2, false, 1);
  EXPECT_TRUE(byPath.IsValid()) << path;
  // A full path that does not exist gives an invalid bitmap.
  EXPECT_FALSE(f.g.LoadBitmap((std::string(dir) + "missing.png").c_str()).IsValid());
  f.g.AddResourcePath(dir);
  const IBitmap byFolder = f.g.LoadBitmap("umbergrove-button.png", 2);
  ASSERT_TRUE(byFolder.IsValid());
  EXPECT_EQ(byFolder.GetScale(), 2) << "the double-size file";
  // Both come from the same bytes and are loaded with 2 frames, so their widths must match.
  EXPECT_EQ(byFolder.W(), f.g.LoadBitmap("SmallBtn.png", 2).W());
  std::remove(path.c_str());
}
