// The editor's artwork: the generator is run as the build runs it, and its
// PNGs are read back and probed pixel by pixel.

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ArtStyle.h"
#include "EditorArt.h"

namespace fs = std::filesystem;
using namespace umbergrove::art;

namespace {

// Used only to turn atan2's radians into degrees in the knob test.
constexpr double kPi = 3.14159265358979323846;

// The font the generator is normally given. SetUpTestSuite asserts that it exists, and the
// fallback test compares against it only when it is present.
std::string BuildFont() { return std::string(UMBERGROVE_RESOURCE_DIR) + "/Poppins-Medium.ttf"; }

// mkdtemp replaces the trailing six X characters in place, so the pattern's own buffer is passed
// and then returned. On failure the result is empty, and every caller asserts it is not empty
// before use.
std::string MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "umbergrove-art-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// The program and both arguments are wrapped in single quotes so a path with spaces stays one
// argument. std::system returns a wait status: a normal exit gives the program's exit code, and
// anything else gives -1, so tests expecting 0 fail either way.
int RunGenerator(const std::string& outDir, const std::string& fontFile) {
  const std::string cmd = std::string("'") + UMBERGROVE_ARTGEN + "' '" + outDir + "' '" + fontFile + "'";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A missing or unreadable file gives an empty string, which the byte tests assert against for the
// generated side.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A decoded PNG; pixels are Cairo's premultiplied ARGB.
class Image {
public:
  // On a failed decode Cairo gives back a surface in an error state rather than null, so Ok() must
  // be checked before sizes or pixels are read.
  explicit Image(const std::string& path) : mSurface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Image() { cairo_surface_destroy(mSurface); }
  // Copying is deleted because the destructor destroys the surface, and a copy would destroy it a
  // second time.
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  bool Ok() const { return cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(mSurface); }
  int Height() const { return cairo_image_surface_get_height(mSurface); }
  // Rows are stepped by Cairo's stride, which can exceed Width()*4. x and y are not checked, so
  // callers keep them inside Width() and Height(). In ARGB32 the alpha is the top byte of the
  // native 32-bit word, which A() relies on.
  uint32_t At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(mSurface) + y * cairo_image_surface_get_stride(mSurface);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }

private:
  cairo_surface_t* mSurface;
};

// Because colour channels are premultiplied, a half-transparent pixel has lower R, G and B than
// its straight colour, and transparent pixels read as black.
int A(uint32_t p) { return int(p >> 24); }
int R(uint32_t p) { return int((p >> 16) & 255); }
int G(uint32_t p) { return int((p >> 8) & 255); }
int B(uint32_t p) { return int(p & 255); }
// Brightness on the 0..255 scale with Rec. 709 weights. Because of premultiplication, faint or
// transparent pixels count as dark.
double Luma(uint32_t p) { return 0.2126 * R(p) + 0.7152 * G(p) + 0.0722 * B(p); }

// The lit colour of an engaged switch: bright, warm and opaque.
bool IsLit(uint32_t p) { return A(p) > 160 && R(p) > 200 && R(p) - B(p) > 90; }

// Counts pixels of a rectangle in points (at the art's scale) that pass.
template <typename Pred> int CountIn(const Image& img, const Rect& pts, int frameTopPx, Pred pred) {
  int n = 0;
  // Points are scaled by kArtScale and truncated, so rows run from int(T*scale) up to but not
  // including int(B*scale). frameTopPx moves the same rectangle down into a later frame of a
  // vertical strip, and pixels outside the image are skipped.
  for (int y = int(pts.T * kArtScale); y < int(pts.B * kArtScale); ++y)
    for (int x = int(pts.L * kArtScale); x < int(pts.R * kArtScale); ++x)
      if (x >= 0 && x < img.Width() && y + frameTopPx >= 0 && y + frameTopPx < img.Height())
        n += pred(img.At(x, y + frameTopPx)) ? 1 : 0;
  return n;
}

// The generator runs once per suite into two fresh folders. Tests read folder A; folder B exists
// only so the byte test can compare two separate runs.
class ArtworkTest : public testing::Test {
protected:
  // ASSERT returns from this function at the first failure, so a missing folder or font, or a
  // failing first run, leaves the later steps undone.
  static void SetUpTestSuite() {
    sDirA = MakeTempDir();
    sDirB = MakeTempDir();
    ASSERT_FALSE(sDirA.empty());
    ASSERT_FALSE(sDirB.empty());
    ASSERT_TRUE(fs::exists(BuildFont())) << "the build found no Poppins; ./run build installs it";
    ASSERT_EQ(RunGenerator(sDirA, BuildFont()), 0);
    ASSERT_EQ(RunGenerator(sDirB, BuildFont()), 0);
  }
  static void TearDownTestSuite() {
    // The error_code overloads keep a failed removal from throwing out of teardown.
    std::error_code ec;
    fs::remove_all(sDirA, ec);
    fs::remove_all(sDirB, ec);
  }
  // Bitmaps are addressed by their scaled file name, the same name the resource folder and the
  // bundle use.
  static std::string PathA(EBitmap b) { return sDirA + "/" + ScaledFileName(kBitmaps[b]); }

  static std::string sDirA, sDirB;
};
std::string ArtworkTest::sDirA;
std::string ArtworkTest::sDirB;

} // namespace

// The shared table against the layout's own numbers: every control's drawn
// rectangle and value text box, and every bitmap's frame in points.
TEST(EditorArtTable, GivesTheLayoutsRectanglesAndFrameSizes) {
  struct Case {
    EControlRow row;
    Rect bounds;
  } const cases[] = {
      {kBypassSwitchRow, {344, 384, 373, 413}},
      {kSubSoloSwitchRow, {345, 230, 362, 247}},
      {kLFESwitchRow, {297, 230, 314, 247}},
      {kHPFSwitchRow, {184, 391, 201, 408}},
      {kSubModeSwitchRow, {239, 222, 271, 254}},
      {kPolaritySwitchRow, {321, 315, 338, 332}},
      {kFillBelowSliderRow, {87, 228, 219, 258}},
      {kLFETimingSliderRow, {152, 314, 284, 344}},
      {kOutputTrimKnobRow, {267, 374, 317, 424}},
      {kSubLevelKnobRow, {72, 292, 122, 342}},
      {kOutputHPFKnobRow, {212, 389, 254, 420}},
  };
  // Exact equality, so the table must give these whole-point values. The caption on each failure
  // names the control.
  for (const Case& c : cases) {
    const Rect r = DrawBounds(kControls[c.row]);
    EXPECT_EQ(r.L, c.bounds.L) << kControls[c.row].caption;
    EXPECT_EQ(r.T, c.bounds.T) << kControls[c.row].caption;
    EXPECT_EQ(r.R, c.bounds.R) << kControls[c.row].caption;
    EXPECT_EQ(r.B, c.bounds.B) << kControls[c.row].caption;
  }
  // The value text boxes sit over the lower part of their control and extend below it. For
  // example, Fill Below's box is 240..262 against the slider's 228..258.
  const Rect fill = ValueTextBounds(kControls[kFillBelowSliderRow]);
  EXPECT_EQ(fill.T, 240.f);
  EXPECT_EQ(fill.B, 262.f);
  const Rect hpf = ValueTextBounds(kControls[kOutputHPFKnobRow]);
  EXPECT_EQ(hpf.T, 402.f);
  EXPECT_EQ(hpf.B, 424.f);

  // These frame sizes agree with the rectangles above. The bypass switch is 373-344 = 29 points
  // wide, and the Output HPF knob is 254-212 = 42 by 420-389 = 31, the small knob's frame.
  struct Frame {
    EBitmap bitmap;
    int w, h;
  } const frames[] = {
      {kBackgroundBitmap, 400, 450},
      {kBypassBtnBitmap, 29, 29},
      {kSmallBtnBitmap, 17, 17},
      {kModeBtnBitmap, 32, 32},
      {kPolBtnBitmap, 17, 17},
      {kSliderHandleBitmap, 17, 17},
      {kSliderTrackBitmap, 132, 30},
      {kTrimKnobBitmap, 50, 50},
      {kSmallKnobBitmap, 42, 31},
  };
  for (const Frame& f : frames) {
    EXPECT_EQ(FrameWidthPts(kBitmaps[f.bitmap]), f.w) << kBitmaps[f.bitmap].file;
    EXPECT_EQ(FrameHeightPts(kBitmaps[f.bitmap]), f.h) << kBitmaps[f.bitmap].file;
  }
}

TEST_F(ArtworkTest, EveryFileHasItsPixelSizeAndWholeFrames) {
  // The strip height must divide evenly by the frame count, so that no frame is cut short.
  for (int b = 0; b < kNumBitmaps; ++b) {
    const BitmapSpec& spec = kBitmaps[b];
    const Image img(PathA(EBitmap(b)));
    ASSERT_TRUE(img.Ok()) << ScaledFileName(spec);
    EXPECT_EQ(img.Width(), spec.widthPx) << spec.file;
    EXPECT_EQ(img.Height(), spec.heightPx) << spec.file;
    EXPECT_EQ(img.Height() % spec.frames, 0) << spec.file;
  }
}

// Same inputs, same bytes: on a second run and in the build's own copy.
TEST_F(ArtworkTest, GivesTheSameBytesOnEveryRun) {
  for (int b = 0; b < kNumBitmaps; ++b) {
    const std::string name = ScaledFileName(kBitmaps[b]);
    const std::string a = ReadFile(sDirA + "/" + name);
    ASSERT_FALSE(a.empty()) << name;
    // Besides the two runs here, the copy the build placed in the resource folder must also match
    // byte for byte.
    EXPECT_TRUE(a == ReadFile(sDirB + "/" + name)) << name;
    EXPECT_TRUE(a == ReadFile(std::string(UMBERGROVE_RESOURCE_DIR) + "/" + name)) << name;
  }
}

TEST_F(ArtworkTest, BackgroundIsOpaqueWithTheSpectrumAreaBlack) {
  const Image bg(PathA(kBackgroundBitmap));
  ASSERT_TRUE(bg.Ok());
  const Rect all{0, 0, float(kEditorWidth), float(kEditorHeight)};
  // First, no pixel anywhere may be less than fully opaque. Second, the spectrum rectangle must be
  // exactly opaque black, with no anti-aliased pixel inside it.
  EXPECT_EQ(CountIn(bg, all, 0, [](uint32_t p) { return A(p) != 255; }), 0);
  const Rect s = kSpectrumBounds;
  EXPECT_EQ(CountIn(bg, s, 0, [](uint32_t p) { return p != 0xff000000u; }), 0);
  // The panel around the display is not black.
  EXPECT_GT(Luma(bg.At(int(s.L - 20) * kArtScale, int(s.MidY()) * kArtScale)), 10.0);
}

// Each control's name is printed near it, and no name lies under a control
// or its value text, where it would be covered.
TEST_F(ArtworkTest, EveryControlIsNamedBesideIt) {
  const Image bg(PathA(kBackgroundBitmap));
  ASSERT_TRUE(bg.Ok());
  // Luma above 140 counts as text. It is used both to find each caption and to prove that none
  // lies under a control.
  auto bright = [](uint32_t p) { return Luma(p) > 140.0; };
  for (int row = 0; row < kNumControlRows; ++row) {
    const CaptionPlace c = CaptionFor(EControlRow(row));
    // The probe box covers the 7 points above the baseline. For right-aligned captions it runs
    // from x-14 to x; otherwise it runs from x-12 to x+12. More than 20 bright pixels count as the
    // name being there.
    const double left = c.align == ECaptionAlign::Right ? c.x - 14 : c.x - 12;
    const double right = c.align == ECaptionAlign::Right ? c.x : c.x + 12;
    const Rect near{float(left), float(c.baseline - 7), float(right), float(c.baseline)};
    EXPECT_GT(CountIn(bg, near, 0, bright), 20) << kControls[row].caption;
  }
  // Second pass: no bright pixel may appear in any control's drawn rectangle. For every kind of
  // control except switches, none may appear in its value text box either.
  for (int row = 0; row < kNumControlRows; ++row) {
    const ControlPlace& c = kControls[row];
    EXPECT_EQ(CountIn(bg, DrawBounds(c), 0, bright), 0) << c.caption;
    if (c.kind != EControlKind::Switch) {
      EXPECT_EQ(CountIn(bg, ValueTextBounds(c), 0, bright), 0) << c.caption;
    }
  }
}

// The pointer is the knob's only near-white mark; its angle about the face's
// centre, clockwise from straight up, must sweep 270 degrees evenly.
TEST_F(ArtworkTest, KnobPointerSweeps270DegreesOverTheFrames) {
  for (EBitmap which : {kTrimKnobBitmap, kSmallKnobBitmap}) {
    const BitmapSpec& spec = kBitmaps[which];
    const Image img(PathA(which));
    ASSERT_TRUE(img.Ok());
    const KnobFace face = KnobFaceFor(which);
    const int frameH = FrameHeightPx(spec);
    // The pointer is the centroid of pixels with alpha above 200 and all three colours above 180.
    // It is taken within one frame's rows, so frame f starts at row f*frameH.
    auto pointerAngle = [&](int frame) {
      double sx = 0, sy = 0, sw = 0;
      for (int y = 0; y < frameH; ++y)
        for (int x = 0; x < img.Width(); ++x) {
          const uint32_t p = img.At(x, frame * frameH + y);
          const int m = std::min({R(p), G(p), B(p)});
          if (A(p) > 200 && m > 180) {
            // The +0.5 takes each pixel's centre before dividing by kArtScale, so the centroid is
            // in the same points as face.cx and face.cy.
            sx += (x + 0.5) / kArtScale;
            sy += (y + 0.5) / kArtScale;
            sw += 1;
          }
        }
      // With no pointer pixels, sw is 0 and the centroid below becomes NaN, so the angle checks
      // fail as well.
      EXPECT_GT(sw, 8) << spec.file << " frame " << frame << ": no pointer";
      const double dx = sx / sw - face.cx, dy = sy / sw - face.cy;
      // Because y grows downwards, atan2(dx, -dy) is 0 straight up and grows clockwise. A pointer
      // to the right (dx>0, dy=0) gives 90, one to the left gives -90, and one straight down gives
      // 180.
      return std::atan2(dx, -dy) * 180.0 / kPi;
    };
    const double first = pointerAngle(0);
    const double last = pointerAngle(spec.frames - 1);
    EXPECT_NEAR(first, -135.0, 5.0) << spec.file;
    EXPECT_NEAR(last, 135.0, 5.0) << spec.file;
    double previous = first;
    // Every tenth frame must sit within 5 degrees of the straight line from -135 to 135; with 101
    // frames, frame 50 would be near 0. Each sample must also exceed the last, which rules out a
    // jump across ±180.
    for (int f = 10; f < spec.frames; f += 10) {
      const double a = pointerAngle(f);
      EXPECT_NEAR(a, -135.0 + 270.0 * f / (spec.frames - 1), 5.0) << spec.file << " frame " << f;
      EXPECT_GT(a, previous) << spec.file << " frame " << f;
      previous = a;
    }
  }
}

// Frame 1 is off, frame 2 on: only the on frame carries the lit colour, and
// plenty of it.
TEST_F(ArtworkTest, SwitchFramesReadAsOffAndOn) {
  for (EBitmap which : {kBypassBtnBitmap, kSmallBtnBitmap, kModeBtnBitmap, kPolBtnBitmap}) {
    const BitmapSpec& spec = kBitmaps[which];
    const Image img(PathA(which));
    ASSERT_TRUE(img.Ok());
    // The split below relies on exactly two frames. Rows 0..frameH-1 are the off state and
    // frameH..2*frameH-1 the on state.
    ASSERT_EQ(spec.frames, 2);
    const int frameH = FrameHeightPx(spec);
    // The frame is converted back to points because CountIn multiplies by kArtScale. Passing
    // frameH as frameTopPx then lays the same rectangle over the second frame.
    const Rect frame{0, 0, float(spec.widthPx) / kArtScale, float(frameH) / kArtScale};
    const int area = spec.widthPx * frameH;
    const int litOff = CountIn(img, frame, 0, IsLit);
    const int litOn = CountIn(img, frame, frameH, IsLit);
    EXPECT_EQ(litOff, 0) << spec.file;
    // Lit pixels must cover more than a thirtieth of the frame. For a 34 by 34 pixel frame, that
    // means more than 1156/30 = 38 pixels.
    EXPECT_GT(litOn, area / 30) << spec.file;
    // And the cap is there in both frames.
    auto opaque = [](uint32_t p) { return A(p) == 255; };
    // Requiring more than a third of each frame to be opaque shows that the off frame is not
    // simply empty.
    EXPECT_GT(CountIn(img, frame, 0, opaque), area / 3) << spec.file;
    EXPECT_GT(CountIn(img, frame, frameH, opaque), area / 3) << spec.file;
  }
}

// The groove runs under the handle's centre along its whole travel, and the
// round handle sits centred on that row.
TEST_F(ArtworkTest, SliderHandleFitsItsTrack) {
  const Image track(PathA(kSliderTrackBitmap));
  const Image handle(PathA(kSliderHandleBitmap));
  ASSERT_TRUE(track.Ok());
  ASSERT_TRUE(handle.Ok());
  const BitmapSpec& h = kBitmaps[kSliderHandleBitmap];
  // half is the handle's half-width in points. The groove is sampled every point from half to
  // kSliderTrackLength-half, the range the handle's centre covers.
  const double half = 0.5 * FrameWidthPts(h);
  // The handle frame's middle row in pixels. The same row index is read in the track image, so the
  // groove must run through it.
  const int row = int(0.5 * FrameHeightPts(h) * kArtScale);
  for (double x = half; x <= kSliderTrackLength - half; x += 1.0) {
    const uint32_t p = track.At(int(x * kArtScale), row);
    EXPECT_EQ(A(p), 255) << "groove at " << x;
    EXPECT_LT(Luma(p), 40.0) << "groove at " << x;
  }
  // One pixel in from each end, this row is clear, so the groove stops short of the image's edges.
  EXPECT_EQ(A(track.At(1, row)), 0);
  EXPECT_EQ(A(track.At(track.Width() - 2, row)), 0);

  // Centroid of the fully opaque handle pixels, taken at pixel centres. It must lie within a pixel
  // of the middle horizontally and within 1.5 pixels of the groove row.
  double sy = 0, sx = 0, n = 0;
  for (int y = 0; y < handle.Height(); ++y)
    for (int x = 0; x < handle.Width(); ++x)
      if (A(handle.At(x, y)) == 255) {
        sx += x + 0.5;
        sy += y + 0.5;
        n += 1;
      }
  ASSERT_GT(n, 0);
  EXPECT_NEAR(sx / n, 0.5 * handle.Width(), 1.0);
  EXPECT_NEAR(sy / n, row, 1.5);
  EXPECT_EQ(A(handle.At(0, 0)), 0) << "the handle is round: its corners are clear";
}

// Without the font file the generator still draws everything, with a
// system face; with it, the text really is set in the font.
TEST(ArtworkFallback, WithoutTheFontFileTextUsesASystemFace) {
  const std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  // No file of that name exists in the fresh folder, which forces the generator onto a system
  // face. It must still exit with 0 and write every file at full height.
  ASSERT_EQ(RunGenerator(dir, dir + "/missing.ttf"), 0);
  for (int b = 0; b < kNumBitmaps; ++b) {
    const Image img(dir + "/" + ScaledFileName(kBitmaps[b]));
    ASSERT_TRUE(img.Ok()) << kBitmaps[b].file;
    EXPECT_EQ(img.Height(), kBitmaps[b].heightPx);
  }
  const Image bg(dir + "/" + ScaledFileName(kBitmaps[kBackgroundBitmap]));
  const CaptionPlace c = CaptionFor(kSubLevelKnobRow);
  // The same probe as the caption test, applied to the Sub Level knob's caption.
  const Rect near{float(c.x - 12), float(c.baseline - 7), float(c.x + 12), float(c.baseline)};
  EXPECT_GT(CountIn(bg, near, 0, [](uint32_t p) { return Luma(p) > 140.0; }), 20);
  // When the build's font exists, the fallback background must differ from the resource copy. This
  // shows that the copy's text was not set in the fallback face.
  if (fs::exists(BuildFont())) {
    const std::string name = ScaledFileName(kBitmaps[kBackgroundBitmap]);
    EXPECT_FALSE(ReadFile(dir + "/" + name) == ReadFile(std::string(UMBERGROVE_RESOURCE_DIR) + "/" + name));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The bundle's Resources: the nine images as generated, Poppins Medium under
// the name the layout loads, and the font's licence beside it.
TEST(ArtworkBundle, ShipsTheImagesTheFontAndItsLicence) {
  const std::string res = UMBERGROVE_VST3_RESOURCES;
  // An empty resources path means this build makes no bundle, so the test is skipped rather than
  // failed.
  if (res.empty())
    GTEST_SKIP() << "this build makes no VST3 bundle";
  for (int b = 0; b < kNumBitmaps; ++b) {
    const std::string name = ScaledFileName(kBitmaps[b]);
    const std::string shipped = ReadFile(res + "/" + name);
    EXPECT_FALSE(shipped.empty()) << name;
    EXPECT_TRUE(shipped == ReadFile(std::string(UMBERGROVE_RESOURCE_DIR) + "/" + name)) << name;
  }

  // FreeType must open the shipped file and report the family Poppins and the style Medium. The
  // face is released before the library that made it.
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, (res + "/Poppins-Medium.ttf").c_str(), 0, &face), 0) << "no loadable font";
  EXPECT_STREQ(face->family_name, "Poppins");
  EXPECT_STREQ(face->style_name, "Medium");
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  const std::string licence = ReadFile(res + "/Poppins-OFL.txt");
  // Only two phrases are looked for, not the licence's full text.
  EXPECT_NE(licence.find("SIL Open Font License"), std::string::npos);
  EXPECT_NE(licence.find("Poppins"), std::string::npos);
}
