// Pixels of real offscreen renders: colours, blend, clipping, image choice
// by scale, text placement, stroke width, redrawing only what is dirty, and
// images or fonts that are missing or broken.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "igraphics_test_util.h"

using namespace igtest;

namespace {
struct Frame {
  RecordingDelegate dlg;
  IGraphicsOffscreen g;
  // The screen scale is set before the window opens, so the first render is already at that scale.
  explicit Frame(float screenScale = 1.f, int w = 100, int h = 100) : g(dlg, w, h, 60, 1.f) {
    g.SetScreenScale(screenScale);
    g.OpenWindow(nullptr);
  }
  IColor Px(int x, int y) const { return g.GetPixel(x, y); }
};

// The ink of everything drawn, in pixels: alpha above half.
IRECT InkBounds(const IGraphicsOffscreen& g) {
  // GetPixels is used only for the view's size in pixels. The bounds are in pixels, not points,
  // and start empty; a union with an empty rectangle gives the other rectangle.
  int w = 0, h = 0, stride = 0;
  g.GetPixels(w, h, stride);
  IRECT ink;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (g.GetPixel(x, y).A > 127)
        ink = ink.Union(IRECT(static_cast<float>(x), static_cast<float>(y), x + 1.f, y + 1.f));
  return ink;
}
} // namespace

TEST(Drawing, FilledAndFramedRectanglesAtEachScale) {
  for (float scale : {1.f, 1.5f, 2.f}) {
    SCOPED_TRACE(scale);
    Frame f(scale);
    f.g.AttachControl(new LambdaControl(IRECT(0, 0, 100, 100), [](IGraphics& g, IControl&) {
      g.FillRect(COLOR_RED, IRECT(10, 10, 30, 30));
      // The frame straddles the edge at 40, covering 39 to 41, which the probes at 39.5 and 40.5
      // check. The probe at 37.5 lies outside it.
      g.DrawRect(COLOR_BLUE, IRECT(40, 10, 60, 30), nullptr, 2.f); // 1 point each side of the edge
    }));
    ASSERT_TRUE(f.g.RedrawIfDirty());
    // Turns points into pixels by truncation, so a probe lands in the pixel that holds that point
    // at any scale.
    auto px = [&](float x, float y) {
      return f.Px(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    EXPECT_EQ(px(20, 20), COLOR_RED);
    EXPECT_EQ(px(10.2f, 29.8f), COLOR_RED);
    EXPECT_EQ(px(9.f, 20).A, 0) << "fill leaked left";
    EXPECT_EQ(px(30.5f, 20).A, 0) << "fill leaked right";
    EXPECT_EQ(px(39.5f, 20), COLOR_BLUE) << "outer half of the frame";
    EXPECT_EQ(px(40.5f, 20), COLOR_BLUE) << "inner half of the frame";
    EXPECT_EQ(px(50, 20).A, 0) << "a frame is not filled";
    EXPECT_EQ(px(50, 10.5f), COLOR_BLUE);
    EXPECT_EQ(px(37.5f, 20).A, 0);
    EXPECT_EQ(f.g.PixelWidth(), static_cast<int>(100 * scale));
  }
}

TEST(Drawing, DisabledControlDrawsAtBlendWeightQuarter) {
  TempDir dir;
  // No @2x file exists, so the 20-pixel image is 20 points at scale 1 and covers 50 to 70.
  WriteFramesPNG(dir.File("white.png"), 20, 20, {COLOR_WHITE});
  Frame f;
  f.g.AddResourcePath(dir.Path());
  f.g.AttachControl(new FillControl(IRECT(0, 0, 100, 100), COLOR_BLACK));
  f.g.AttachControl(new FillControl(IRECT(10, 10, 30, 30), COLOR_WHITE, 0));
  f.g.AttachControl(new IBitmapControl(50, 10, f.g.LoadBitmap("white.png"), 0));
  struct Case {
    bool disabled;
    int level;
  } cases[] = {{true, 64}, {false, 255}, {true, 64}};
  for (const auto& c : cases) {
    // This disables both controls bound to parameter 0, the white fill and the image. The
    // background has no parameter and stays as it is.
    f.g.DisableControl(0, c.disabled);
    f.g.RedrawIfDirty();
    EXPECT_NEAR(f.Px(20, 20).R, c.level, 1) << "fill, disabled " << c.disabled;
    EXPECT_NEAR(f.Px(60, 20).G, c.level, 1) << "image, disabled " << c.disabled;
    EXPECT_EQ(f.Px(20, 20).A, 255);
    EXPECT_EQ(f.g.GetControl(1)->IsDisabled(), c.disabled);
  }
}

TEST(Drawing, EachControlIsClippedToItsRectangleGrownByThreeQuartersOfAPoint) {
  for (float scale : {1.f, 2.f}) {
    SCOPED_TRACE(scale);
    Frame f(scale);
    auto* c = new FillControl(IRECT(10, 10, 20, 20), COLOR_RED);
    // The control paints 0 to 40, so only the clip decides what shows.
    c->SetArea(IRECT(0, 0, 40, 40)); // draws far beyond its rectangle
    f.g.AttachControl(c);
    f.g.RedrawIfDirty();
    // Clip: 9.25 .. 20.75 points.
    struct Probe {
      float x;
      int alpha;
    } probes[] = {{8.5f, 0}, {15.f, 255}, {21.5f, 0}, {30.f, 0}};
    for (const auto& p : probes) {
      EXPECT_EQ(f.Px(static_cast<int>(p.x * scale), static_cast<int>(15 * scale)).A, p.alpha) << "x " << p.x;
      EXPECT_EQ(f.Px(static_cast<int>(15 * scale), static_cast<int>(p.x * scale)).A, p.alpha) << "y " << p.x;
    }
    // The partly covered edge pixels: 0.75 of one pixel at scale 1, half of
    // one pixel at scale 2 (clip at 18.5 and 41.5 pixels).
    const int expectedEdge = scale == 1.f ? 191 : 128;
    const int lo = scale == 1.f ? 9 : 18, hi = scale == 1.f ? 20 : 41;
    EXPECT_NEAR(f.Px(lo, static_cast<int>(15 * scale)).A, expectedEdge, 2);
    EXPECT_NEAR(f.Px(hi, static_cast<int>(15 * scale)).A, expectedEdge, 2);
    EXPECT_EQ(f.Px(lo + 1, static_cast<int>(15 * scale)).A, 255);
  }
}

TEST(Images, TheDoubleResolutionFileIsChosenByScreenScale) {
  TempDir dir;
  WriteFramesPNG(dir.File("both.png"), 10, 10, {COLOR_RED});
  WriteFramesPNG(dir.File("both@2x.png"), 20, 20, {COLOR_GREEN});
  WriteFramesPNG(dir.File("only@2x.png"), 20, 20, {COLOR_BLUE});
  struct Case {
    float screenScale;
    const char* name;
    int expectedFileScale;
    IColor color;
  } cases[] = {
      {1.f, "both.png", 1, COLOR_RED},
      {1.5f, "both.png", 2, COLOR_GREEN},
      {2.f, "both.png", 2, COLOR_GREEN},
      {1.f, "only.png", 2, COLOR_BLUE},
      {1.5f, "only.png", 2, COLOR_BLUE},
      {2.f, "only.png", 2, COLOR_BLUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.screenScale));
    Frame f(c.screenScale);
    f.g.AddResourcePath(dir.Path());
    // The cases only show the last argument 0 together with the screen scale deciding which file
    // is used.
    const IBitmap b = f.g.LoadBitmap(c.name, 1, false, 0);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetScale(), c.expectedFileScale);
    EXPECT_EQ(b.W(), 10); // the same size in points, whichever file
    f.g.AttachControl(new IBitmapControl(20, 20, b));
    f.g.RedrawIfDirty();
    const float s = c.screenScale;
    // The image covers 20 to 30 points: probes at 25 and 29.6 fall inside, and 31 falls beyond.
    EXPECT_EQ(f.Px(static_cast<int>(25 * s), static_cast<int>(25 * s)), c.color);
    EXPECT_EQ(f.Px(static_cast<int>(29.6f * s), static_cast<int>(25 * s)), c.color);
    EXPECT_EQ(f.Px(static_cast<int>(31 * s), static_cast<int>(25 * s)).A, 0);
  }
}

TEST(Images, DecodedOnceThenServedFromTheCacheByNameAndScale) {
  TempDir dir;
  const std::string path = dir.File("k@2x.png");
  WriteFramesPNG(path, 20, 20, {COLOR_RED, COLOR_GREEN});
  Frame f;
  f.g.AddResourcePath(dir.Path());
  const IBitmap a = f.g.LoadBitmap("k.png", 2);
  // Deleting the file means the second load can succeed only from the cache.
  std::remove(path.c_str());
  const IBitmap b = f.g.LoadBitmap("k.png", 2); // the file is gone: the cache answers
  ASSERT_TRUE(b.IsValid());
  EXPECT_EQ(a.GetAPIBitmap(), b.GetAPIBitmap());
  // With a different last argument the cache misses, and the file is gone, so the load fails.
  EXPECT_FALSE(f.g.LoadBitmap("k.png", 2, false, 3).IsValid()) << "another scale is another entry";
}

TEST(Images, MissingOrBrokenFilesGiveEmptyBitmapsThatDrawNothing) {
  TempDir dir;
  WriteBytes(dir.File("broken.png"), "\x89PNG\r\n\x1a\n not really a png");
  WriteBytes(dir.File("empty.png"), "");
  Frame f;
  f.g.AddResourcePath(dir.Path());
  for (const char* name : {"nothere.png", "broken.png", "empty.png"}) {
    SCOPED_TRACE(name);
    const IBitmap b = f.g.LoadBitmap(name, 2);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.N(), 0);
    EXPECT_EQ(b.FW(), 0);
    // Controls built on an invalid bitmap must be attachable, drawable and clickable without
    // error. The same goes for a missing background.
    f.g.AttachControl(new IBSwitchControl(10, 10, b, RecordingDelegate::kSwitchParam));
    f.g.AttachControl(new IBKnobControl(IRECT(10, 10, 60, 60), b, 0));
    f.g.AttachControl(new IBSliderControl(10, 10, 100, b, b, 1, EDirection::Horizontal, 1.0));
  }
  f.g.AttachBackground("nothere.png");
  f.g.RedrawIfDirty();
  f.g.OnMouseDown(12, 12, IMouseMod(true));
  f.g.OnMouseUp(12, 12, IMouseMod(true));
  EXPECT_EQ(InkBounds(f.g).Empty(), true);
}

TEST(Images, AFileMissingFromTheBundleIsFoundInTheSharedFolder) {
  TempDir bundle, shared;
  const std::string sub = "Umbergrove";
  const std::string sharedDir = shared.Path() + "/" + sub;
  ASSERT_EQ(mkdir(sharedDir.c_str(), 0700), 0);
  WriteFramesPNG(bundle.File("InBundle@2x.png"), 4, 4, {COLOR_RED});
  WriteFramesPNG(shared.File(sub + "/Shared@2x.png"), 4, 4, {COLOR_GREEN});
  // The old value is copied before setenv, since a later setenv may invalidate what getenv
  // returned. It is restored at the end because the environment is process-wide.
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", shared.Path().c_str(), 1);
  {
    Frame f;
    f.g.AddResourcePath(bundle.Path());
    // With the sub-path set, a file not found in the bundle is looked up under
    // XDG_DATA_HOME/<sub-path>.
    f.g.SetSharedResourcesSubPath(sub.c_str());
    EXPECT_TRUE(f.g.LoadBitmap("InBundle.png").IsValid());
    EXPECT_TRUE(f.g.LoadBitmap("Shared.png").IsValid());
  }
  {
    Frame f;
    f.g.AddResourcePath(bundle.Path());
    EXPECT_FALSE(f.g.LoadBitmap("Shared.png").IsValid()) << "no sub-path, no shared folder";
  }
  rmdir(sharedDir.c_str());
  if (oldXdg)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST(Text, PlacedInItsBoxByItsAlignments) {
  const IRECT box(10, 10, 290, 90);
  for (EAlign align : {EAlign::Near, EAlign::Center, EAlign::Far}) {
    for (EVAlign valign : {EVAlign::Top, EVAlign::Middle, EVAlign::Bottom}) {
      // The trace shows align times ten plus valign, so each of the nine combinations can be told
      // apart.
      SCOPED_TRACE(static_cast<int>(align) * 10 + static_cast<int>(valign));
      Frame f(1.f, 300, 100);
      // The font named here is never loaded, so every glyph comes from the fallback font.
      const IText text(20.f, COLOR_BLACK, "NotLoaded", align, valign, 0.f, COLOR_WHITE, COLOR_BLACK);
      f.g.AttachControl(new LambdaControl(IRECT(0, 0, 300, 100),
                                          [&](IGraphics& g, IControl&) { g.DrawText(text, "HMH", box); }));
      f.g.RedrawIfDirty();
      const IRECT ink = InkBounds(f.g);
      ASSERT_FALSE(ink.Empty()) << "no text drawn: the fallback font is missing";
      EXPECT_GT(ink.W(), 20.f);
      // Horizontal checks get a few pixels of slack, because ink starts at the glyphs' outlines
      // and not at their advance boxes.
      switch (align) {
      case EAlign::Near:
        EXPECT_NEAR(ink.L, box.L, 3.f);
        break;
      case EAlign::Center:
        EXPECT_NEAR(ink.MW(), box.MW(), 2.f);
        break;
      case EAlign::Far:
        EXPECT_NEAR(ink.R, box.R, 3.f);
        break;
      }
      switch (valign) {
      case EVAlign::Top:
        EXPECT_GE(ink.T, box.T);
        EXPECT_LT(ink.T, box.T + 8.f);
        break;
      case EVAlign::Middle:
        EXPECT_NEAR(ink.MH(), box.MH(), 3.f);
        break;
      case EVAlign::Bottom:
        EXPECT_LE(ink.B, box.B);
        EXPECT_GT(ink.B, box.B - 8.f);
        break;
      }
    }
  }
}

TEST(Text, FontsThatAreMissingOrBrokenFallBackAndStillDraw) {
  TempDir dir;
  WriteBytes(dir.File("broken.ttf"), std::string(2048, '\x7f'));
  Frame f(1.f, 200, 60);
  f.g.AddResourcePath(dir.Path());
  EXPECT_FALSE(f.g.LoadFont("Missing", "Missing.ttf"));
  EXPECT_FALSE(f.g.LoadFont("Broken", "broken.ttf"));
  EXPECT_FALSE(f.g.LoadFont("Broken", nullptr));
  const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // The real font file may be absent on the machine running the test. Its case is then skipped
  // instead of failing.
  const bool haveFile = access(dejaVu, R_OK) == 0;
  if (haveFile) {
    EXPECT_TRUE(f.g.LoadFont("Real", dejaVu));
  }
  for (const char* font : {"Missing", "Broken", "Real"}) {
    if (!haveFile && std::string(font) == "Real")
      continue;
    SCOPED_TRACE(font);
    // The controls are cleared and everything is marked dirty, so each pass draws only its own
    // font onto a fresh frame.
    f.g.RemoveAllControls();
    const IText text(20.f, COLOR_BLACK, font, EAlign::Center, EVAlign::Middle, 0.f, COLOR_WHITE, COLOR_BLACK);
    f.g.AttachControl(new LambdaControl(IRECT(0, 0, 200, 60), [&](IGraphics& g, IControl&) {
      g.DrawText(text, "Fill Below", IRECT(0, 0, 200, 60));
    }));
    f.g.SetAllControlsDirty();
    f.g.RedrawIfDirty();
    EXPECT_FALSE(InkBounds(f.g).Empty());
  }
}

TEST(Paths, AStrokedPathIsAsWideAsAsked) {
  for (float scale : {1.f, 2.f}) {
    for (float width : {1.7f, 3.f, 6.f}) {
      SCOPED_TRACE(std::to_string(scale) + " x " + std::to_string(width));
      Frame f(scale);
      f.g.AttachControl(new LambdaControl(IRECT(0, 0, 100, 100), [&](IGraphics& g, IControl&) {
        g.PathClear();
        g.PathMoveTo(10, 50);
        g.PathLineTo(60, 50);
        g.PathLineTo(60, 90); // a corner, so joins are exercised too
        g.PathStroke(IPattern(COLOR_RED), width);
      }));
      f.g.RedrawIfDirty();
      // Coverage summed across the horizontal segment, and across the vertical one.
      double across = 0.0, along = 0.0;
      for (int y = 0; y < f.g.PixelHeight(); ++y)
        across += f.Px(static_cast<int>(30 * scale), y).A / 255.0;
      for (int x = 0; x < f.g.PixelWidth(); ++x)
        along += f.Px(x, static_cast<int>(75 * scale)).A / 255.0;
      EXPECT_NEAR(across, width * scale, 0.05);
      EXPECT_NEAR(along, width * scale, 0.05);
      // A stroke narrower than 3 pixels can leave every pixel only partly covered, so only wider
      // strokes check a solid centre.
      if (width * scale >= 3.f) {
        EXPECT_EQ(f.Px(static_cast<int>(30 * scale), static_cast<int>(50 * scale)), COLOR_RED);
      }
    }
  }
}

TEST(Redraw, OnlyWhatIsDirtyAndNothingWhileNothingChanges) {
  Frame f(1.f, 200, 100);
  auto* bg = new FillControl(IRECT(0, 0, 200, 100), COLOR_BLACK);
  auto* a = new FillControl(IRECT(10, 10, 40, 40), COLOR_RED, 0);
  auto* over = new FillControl(IRECT(30, 30, 60, 60), COLOR_BLUE); // overlaps a, drawn above it
  auto* far = new FillControl(IRECT(150, 10, 190, 50), COLOR_GREEN, 1);
  for (IControl* c : {static_cast<IControl*>(bg),
                      static_cast<IControl*>(a),
                      static_cast<IControl*>(over),
                      static_cast<IControl*>(far)})
    f.g.AttachControl(c);
  // The first render draws each of the four controls once. Later calls with nothing dirty return
  // false and add no draw count.
  EXPECT_TRUE(f.g.RedrawIfDirty());
  EXPECT_EQ(a->draws + over->draws + far->draws + bg->draws, 4);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(f.g.RedrawIfDirty()) << "a clean editor draws nothing";
  EXPECT_EQ(f.g.GetDrawCount(), 1);

  // Parameter 0 is bound only to a. far is on parameter 1, so it is not touched.
  f.g.SetControlValueFromDelegate(0, 0.25); // only a changes
  IRECTList drawn;
  EXPECT_TRUE(f.g.RedrawIfDirty(&drawn));
  ASSERT_EQ(drawn.Size(), 1);
  // a's 10 to 40 grown by 0.75 is 9.25 to 40.75, and pixel alignment rounds it outwards to 9 to
  // 41.
  EXPECT_EQ(drawn.Get(0), IRECT(9, 9, 41, 41)) << "a's rectangle grown by 0.75, on whole pixels";
  EXPECT_EQ(a->draws, 2);
  EXPECT_EQ(over->draws, 2) << "what overlaps the dirty region is drawn again above it";
  EXPECT_EQ(bg->draws, 2) << "the background beneath the region is drawn again";
  EXPECT_EQ(far->draws, 1) << "a control away from the region is left alone";
  EXPECT_EQ(f.Px(35, 35), COLOR_BLUE);
  EXPECT_EQ(f.Px(15, 15), COLOR_RED);
  EXPECT_EQ(f.Px(170, 30), COLOR_GREEN);
  f.g.SetControlValueFromDelegate(0, 0.25); // the same value: nothing to do
  EXPECT_FALSE(f.g.RedrawIfDirty());

  f.g.CloseWindow();
  a->SetDirty(false);
  EXPECT_FALSE(f.g.RedrawIfDirty()) << "a closed view draws nothing";
}

TEST(Offscreen, WritesWhatItDrewToAPNGFile) {
  TempDir dir;
  const std::string path = dir.File("editor.png");
  // At scale 1.5, 40 by 20 points become a 60 by 30 pixel image.
  Frame f(1.5f, 40, 20);
  f.g.AttachControl(new FillControl(IRECT(0, 0, 20, 20), COLOR_RED));
  f.g.AttachControl(new FillControl(IRECT(20, 0, 40, 20), IColor(128, 0, 0, 255)));
  f.g.RedrawIfDirty();
  ASSERT_TRUE(f.g.WritePNG(path.c_str()));
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 60);
  EXPECT_EQ(cairo_image_surface_get_height(s), 30);
  // Cairo's PNG loader gives 32-bit ARGB words with alpha in the top byte. Pixel 10 is about point
  // 6.7, in the red fill, and pixel 50 is about point 33.3, in the translucent one.
  const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
  EXPECT_EQ(row[10], 0xFFFF0000u);
  EXPECT_EQ(row[50] >> 24, 128u) << "translucent pixels keep their alpha";
  cairo_surface_destroy(s);
}

TEST(Images, ControlsSwapTheirImagesWhenTheScreenScaleChanges) {
  TempDir dir;
  WriteFramesPNG(dir.File("img.png"), 20, 20, {COLOR_RED});
  WriteFramesPNG(dir.File("img@2x.png"), 40, 40, {COLOR_GREEN});
  WriteFramesPNG(dir.File("track.png"), 60, 20, {COLOR_RED});
  WriteFramesPNG(dir.File("track@2x.png"), 120, 40, {COLOR_GREEN});
  Frame f(1.f, 200, 100);
  f.g.AddResourcePath(dir.Path());
  const IBitmap img = f.g.LoadBitmap("img.png");
  f.g.AttachControl(new IBitmapControl(0, 0, img));
  f.g.AttachControl(new IBSwitchControl(30, 0, img, RecordingDelegate::kSwitchParam));
  f.g.AttachControl(new IBKnobControl(60, 0, img, 0));
  // A slider whose handle sits at the left end, so the track shows on the right.
  f.g.AttachControl(
      new IBSliderControl(100, 40, 60, img, f.g.LoadBitmap("track.png"), 1, EDirection::Horizontal));
  // Value 0 puts the handle at 100 to 110, so point 150,50 shows the track and not the handle.
  f.g.SetControlValueFromDelegate(1, 0.0);
  // The probes hit the bitmap, the switch, the knob and the slider's track, in that order.
  const struct { float x, y; } probes[] = {{10, 10}, {40, 10}, {70, 10}, {150, 50}};
  for (float scale : {1.f, 2.f}) {
    // Changing the scale must make every control reload its image from the @2x file, which is
    // drawn green.
    if (scale != 1.f)
      f.g.SetScreenScale(scale);
    f.g.RedrawIfDirty();
    for (const auto& p : probes)
      EXPECT_EQ(f.Px(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale)),
                scale == 1.f ? COLOR_RED : COLOR_GREEN)
          << p.x << " at " << scale;
  }
}
