/*
 * Draws the editor through GDI+ into a premultiplied 32-bit pixel buffer that Impl owns, with a
 * GDI+ bitmap wrapped around that buffer as the drawing target. Frames follow
 * BeginRegion/EndRegion with nested BeginClip/EndClip pairs, which push and pop saved GDI+ states
 * on a stack in Impl. Path fills, path strokes, lines and rectangle outlines go through
 * Impl::Fill, which anti-aliases by filling a supersampled coverage mask; strokes are first
 * widened into outlines. FillRect and text are drawn by GDI+ directly. Images and fonts load
 * through ReadResource from module resources or files, and GDI+ itself is started and shut down by
 * a count of the graphics objects using it.
 */
#include "IGraphicsGdiplus.h"

#include <windows.h>

#include <objidl.h>
#include <shlwapi.h>

#include <gdiplus.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace iplug {
namespace igraphics {
namespace {
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// A located resource of the module, not a file: the prefix and its name.
constexpr const char kModuleResourcePrefix[] = "module-resource:";

// GDI+ for the process, started by the first graphics object and shut down
// with the last one; never from DllMain.
int gGdiplusUsers = 0;
// Shared by all users, and valid only while gGdiplusUsers is above zero.
ULONG_PTR gGdiplusToken = 0;

// Only the first user starts GDI+. If startup fails the count stays at zero and false comes back;
// that object then keeps gdiplus false and draws nothing.
bool AcquireGdiplus() {
  if (gGdiplusUsers == 0) {
    GdiplusStartupInput input;
    if (GdiplusStartup(&gGdiplusToken, &input, nullptr) != Ok)
      return false;
  }
  ++gGdiplusUsers;
  return true;
}

void ReleaseGdiplus() {
  // The guard keeps the count from going below zero. GDI+ shuts down only when the last user
  // releases it.
  if (gGdiplusUsers > 0 && --gGdiplusUsers == 0)
    GdiplusShutdown(gGdiplusToken);
}

std::wstring Widen(const char* utf8) {
  if (!utf8 || !*utf8)
    return std::wstring();
  // With length -1, n counts the terminating null, so "abc" gives n = 4 and a string of 3
  // characters. A failed conversion gives 0, which becomes an empty string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 1)
    return std::wstring();
  std::wstring w(static_cast<size_t>(n - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &w[0], n);
  return w;
}

// The bytes of a resource (module resource or file); empty when missing.
std::vector<BYTE> ReadResource(HMODULE module, const char* path) {
  std::vector<BYTE> bytes;
  const size_t prefixLen = sizeof(kModuleResourcePrefix) - 1;
  // After the prefix, the rest of the path is the name of an RCDATA (type 10) resource in the
  // module. The resource's bytes are copied, so the result does not point into the module.
  if (std::strncmp(path, kModuleResourcePrefix, prefixLen) == 0) {
    HRSRC res = FindResourceA(module, path + prefixLen, MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const void* p = data ? LockResource(data) : nullptr;
    const DWORD size = res ? SizeofResource(module, res) : 0;
    if (p && size > 0)
      bytes.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + size);
    return bytes;
  }
  // Any other path is read as a file in 64 KiB chunks until fread returns 0. A missing file gives
  // an empty vector.
  FILE* f = std::fopen(path, "rb");
  if (!f)
    return bytes;
  BYTE buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

ARGB ToARGB(const IColor& c, float weight) {
  // Alpha is scaled by the weight and rounded: A = 200 at weight 0.5 gives 100, kept within
  // 0..255. The colour stays unpremultiplied, as GDI+ brushes take it.
  const int a = static_cast<int>(std::lround(c.A * weight));
  return (static_cast<ARGB>(Clip(a, 0, 255)) << 24) | (static_cast<ARGB>(c.R & 0xFF) << 16) |
         (static_cast<ARGB>(c.G & 0xFF) << 8) | static_cast<ARGB>(c.B & 0xFF);
}

// GDI+ composes only over or by copying.
CompositingMode Compositing(const IBlend* pBlend) {
  // Clobber copies the source. Every other method, including the Src and Dst modes, draws
  // source-over here.
  return pBlend && pBlend->mMethod == EBlend::Clobber ? CompositingModeSourceCopy : CompositingModeSourceOver;
}

// Owns the decoded bitmap and one resampled copy, and disposes of both. The width and height given
// are the decoded size in pixels.
class WinBitmap : public APIBitmap {
public:
  WinBitmap(GpBitmap* bitmap, int width, int height, int scale)
      : APIBitmap(width, height, scale), mBitmap(bitmap) {}
  ~WinBitmap() override {
    if (mScaled)
      GdipDisposeImage(mScaled);
    GdipDisposeImage(mBitmap);
  }
  WinBitmap(const WinBitmap&) = delete;
  WinBitmap& operator=(const WinBitmap&) = delete;

  // The image resampled once for pixelsPerPoint, so drawing it is a plain
  // copy instead of a filtered resampling on every frame.
  GpBitmap* BitmapFor(double pixelsPerPoint, int& w, int& h) {
    // For example, a bitmap of scale 2 drawn at 1 pixel per point gives ratio 0.5. Within 1e-6 of
    // 1, the original and its own size are returned.
    const double ratio = pixelsPerPoint / GetScale();
    if (std::fabs(ratio - 1.0) < 1e-6) {
      w = GetWidth();
      h = GetHeight();
      return mBitmap;
    }
    if (!mScaled || mScaledFor != pixelsPerPoint) {
      if (mScaled)
        GdipDisposeImage(mScaled);
      // Cleared first, so a failed creation below leaves no stale copy and the next call tries
      // again. Null is returned, and DrawBitmap then draws nothing.
      mScaled = nullptr;
      // For example, a width of 101 at 0.5 gives 51. The 1e-6 keeps exact products from gaining a
      // pixel through rounding error.
      mScaledW = std::max(1, static_cast<int>(std::ceil(GetWidth() * ratio - 1e-6)));
      mScaledH = std::max(1, static_cast<int>(std::ceil(GetHeight() * ratio - 1e-6)));
      GpBitmap* scaled = nullptr;
      if (GdipCreateBitmapFromScan0(mScaledW, mScaledH, 0, PixelFormat32bppPARGB, nullptr, &scaled) != Ok)
        return nullptr;
      GpGraphics* g = nullptr;
      GdipGetImageGraphicsContext(scaled, &g);
      GpImageAttributes* attributes = nullptr;
      GdipCreateImageAttributes(&attributes);
      // Mirrored edges: the border pixels are not faded by the filter.
      GdipSetImageAttributesWrapMode(attributes, WrapModeTileFlipXY, 0, FALSE);
      // Copy mode writes the resampled pixels as they are, instead of blending them onto the new
      // bitmap's transparent start.
      GdipSetCompositingMode(g, CompositingModeSourceCopy);
      GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
      GdipSetPixelOffsetMode(g, PixelOffsetModeHighQuality);
      // The destination is the exact scaled size, such as 50.5, not the rounded bitmap size, so
      // the image keeps its proportions.
      GdipDrawImageRectRect(g,
                            mBitmap,
                            0.f,
                            0.f,
                            static_cast<REAL>(GetWidth() * ratio),
                            static_cast<REAL>(GetHeight() * ratio),
                            0.f,
                            0.f,
                            static_cast<REAL>(GetWidth()),
                            static_cast<REAL>(GetHeight()),
                            UnitPixel,
                            attributes,
                            nullptr,
                            nullptr);
      GdipDisposeImageAttributes(attributes);
      GdipDeleteGraphics(g);
      mScaled = scaled;
      mScaledFor = pixelsPerPoint;
    }
    w = mScaledW;
    h = mScaledH;
    return mScaled;
  }

private:
  GpBitmap* mBitmap;
  GpBitmap* mScaled = nullptr;
  double mScaledFor = 0.0;
  // The pixel size of the cached copy, handed back with it.
  int mScaledW = 0, mScaledH = 0;
};

// A font loaded from memory, in its own private collection.
struct WinFont {
  GpFontCollection* collection = nullptr;
  GpFontFamily* family = nullptr;
  // The font file's bytes, held for as long as the collection they were added to.
  std::vector<BYTE> bytes;
  ~WinFont() {
    // The cloned family is deleted before its collection.
    if (family)
      GdipDeleteFontFamily(family);
    if (collection)
      GdipDeletePrivateFontCollection(&collection);
  }
};
} // namespace

struct IGraphicsGdiplus::Impl {
  IGraphicsGdiplus& owner;
  bool gdiplus = false;
  // The buffer that backing wraps, row after row, with a stride of width * 4. It is only
  // reassigned in PlatformResize, after the bitmap over it is gone.
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  // Both stay null when GDI+ did not start or the bitmap could not be made. Each drawing method
  // checks g first.
  GpBitmap* backing = nullptr;
  GpGraphics* g = nullptr;
  // The current path, made on first use by Path() and reset rather than deleted by PathClear.
  GpPath* path = nullptr;
  // The current point is tracked here because PathLineTo adds each line as a segment from it.
  bool hasPoint = false;
  float curX = 0.f, curY = 0.f;
  // States saved by Save for the Begin/End pairs. They are cleared on resize, along with the
  // Graphics they belong to.
  std::vector<GraphicsState> states;
  std::map<std::string, std::unique_ptr<WinFont>> fonts;
  // The generic sans-serif family, fetched the first time an unknown font ID is drawn.
  GpFontFamily* fallbackFamily = nullptr;

  // gdiplus records whether this object holds a GDI+ reference, so the destructor releases only
  // one it actually took.
  explicit Impl(IGraphicsGdiplus& o) : owner(o) { gdiplus = AcquireGdiplus(); }
  ~Impl() {
    // Every GDI+ object this owns is deleted before its reference is released, since releasing the
    // last reference shuts GDI+ down.
    ReleaseBacking();
    if (path)
      GdipDeletePath(path);
    fonts.clear();
    if (fallbackFamily)
      GdipDeleteFontFamily(fallbackFamily);
    if (gdiplus)
      ReleaseGdiplus();
  }
  void ReleaseBacking() {
    if (g)
      GdipDeleteGraphics(g);
    if (backing)
      GdipDisposeImage(backing);
    g = nullptr;
    backing = nullptr;
  }
  HMODULE Module() const {
    // Uses the owner's module handle, or the process's executable when that is null.
    return static_cast<HMODULE>(owner.GetWinModuleHandle() ? owner.GetWinModuleHandle()
                                                           : GetModuleHandleW(nullptr));
  }
  void ApplyScale() {
    // Leaves a pure point-to-pixel scale, dropping any other transform.
    GdipResetWorldTransform(g);
    const REAL s = owner.GetBackingPixelScale();
    GdipScaleWorldTransform(g, s, s, MatrixOrderPrepend);
  }
  GpPath* Path() {
    if (!path) {
      GdipCreatePath(FillModeWinding, &path);
      hasPoint = false;
    }
    return path;
  }
  void Save() {
    GraphicsState state = 0;
    GdipSaveGraphics(g, &state);
    states.push_back(state);
  }
  void Restore() {
    // A Restore with nothing saved does nothing, so an unmatched End call is ignored.
    if (states.empty())
      return;
    GdipRestoreGraphics(g, states.back());
    states.pop_back();
  }
  GpFontFamily* Family(const IText& text) {
    // A loaded font is looked up by ID, and any other ID gets the fallback family.
    auto it = fonts.find(text.mFont);
    if (it != fonts.end())
      return it->second->family;
    if (!fallbackFamily)
      GdipGetGenericFontFamilySansSerif(&fallbackFamily);
    return fallbackFamily;
  }
  // Ascent and descent in points for the style's size.
  void Metrics(GpFontFamily* family, float size, double& ascent, double& descent) {
    UINT16 em = 0, a = 0, d = 0;
    GdipGetEmHeight(family, FontStyleRegular, &em);
    GdipGetCellAscent(family, FontStyleRegular, &a);
    GdipGetCellDescent(family, FontStyleRegular, &d);
    // Cell ascent and descent are in design units, scaled by size over the em height. For example,
    // em 2048, ascent 1854 and size 10 give about 9.05. When the em height comes back as 0, the
    // fallback is 0.8 and 0.2 of the size.
    ascent = em ? size * a / static_cast<double>(em) : size * 0.8;
    descent = em ? size * d / static_cast<double>(em) : size * 0.2;
  }
  // Where the text's baseline starts for the style's alignments in bounds,
  // with the font made for the style (the caller deletes it).
  GpFont* Place(const IText& text, const std::wstring& wide, const IRECT& bounds, GpStringFormat* format,
                double& x, double& y, double& advance, double& ascent, double& descent) {
    GpFontFamily* family = Family(text);
    const float size = text.mSize > 0.f ? text.mSize : 1.f;
    GpFont* font = nullptr;
    // On failure this returns null without setting x, y, advance or the metrics, so the caller's
    // zeros remain. UnitWorld makes the size in points go through the world scale.
    if (!family || GdipCreateFont(family, size, FontStyleRegular, UnitWorld, &font) != Ok)
      return nullptr;
    Metrics(family, size, ascent, descent);
    // The huge layout box keeps the measurement from being limited by width. An empty string
    // measures 0.
    RectF layout(0.f, 0.f, 100000.f, 100000.f), box;
    advance = 0.0;
    if (!wide.empty() &&
        GdipMeasureString(
            g, wide.c_str(), static_cast<INT>(wide.size()), font, &layout, format, &box, nullptr, nullptr) ==
            Ok)
      advance = box.Width;
    switch (text.mAlign) {
    case EAlign::Near:
      x = bounds.L;
      break;
    case EAlign::Center:
      x = bounds.MW() - 0.5 * advance;
      break;
    case EAlign::Far:
      x = bounds.R - advance;
      break;
    }
    switch (text.mVAlign) {
    case EVAlign::Top:
      y = bounds.T + ascent;
      break;
    case EVAlign::Middle:
      y = bounds.MH() + 0.5 * (ascent - descent);
      break;
    case EVAlign::Bottom:
      y = bounds.B - descent;
      break;
    }
    return font;
  }
  // Fills a path anti-aliased by coverage: the path is filled without
  // smoothing at kSubPixels x kSubPixels samples per pixel, and the colour is
  // composed with the covered fraction of each pixel. Not every GDI+
  // implementation smooths path edges itself.
  void Fill(GpPath* p, ARGB color, const IBlend* pBlend) {
    static constexpr int kSubPixels = 4;
    GpPath* device = nullptr;
    // The path is copied and transformed into device pixels, so the box and mask below are in
    // pixels. The world transform is reset for the drawing and restored at the end on every
    // branch.
    if (GdipClonePath(p, &device) != Ok)
      return;
    GpMatrix* world = nullptr;
    GdipCreateMatrix(&world);
    GdipGetWorldTransform(g, world);
    GdipTransformPath(device, world);
    // The pixels the path can touch: its bounds within the clip.
    RectF bounds, clip;
    GdipGetPathWorldBounds(device, &bounds, nullptr, nullptr);
    GdipResetWorldTransform(g);
    GdipGetClipBounds(g, &clip);
    // The box is the path's bounds cut to the clip and the buffer, with one pixel of margin on the
    // right and bottom. For example, path X from 10.2 to 20.7 in an 800-wide editor gives x0 = 10
    // and x1 = min(800, 21 + 1, 800) = 22, so 12 pixels.
    const int x0 =
        std::max({0, static_cast<int>(std::floor(bounds.X)), static_cast<int>(std::floor(clip.X))});
    const int y0 =
        std::max({0, static_cast<int>(std::floor(bounds.Y)), static_cast<int>(std::floor(clip.Y))});
    const int x1 = std::min({width,
                             static_cast<int>(std::ceil(bounds.X + bounds.Width)) + 1,
                             static_cast<int>(std::ceil(clip.X + clip.Width))});
    const int y1 = std::min({height,
                             static_cast<int>(std::ceil(bounds.Y + bounds.Height)) + 1,
                             static_cast<int>(std::ceil(clip.Y + clip.Height))});
    // Beyond this many samples (a path across most of a large editor) the
    // library's own smoothing is used instead.
    constexpr long long kMaxSamples = 1LL << 24;
    // 1 << 24 is 16,777,216 samples, which is 1,048,576 pixels at 16 samples each. An empty box
    // draws nothing.
    if (x1 > x0 && y1 > y0 &&
        static_cast<long long>(x1 - x0) * (y1 - y0) * kSubPixels * kSubPixels > kMaxSamples) {
      // This branch fills the untransformed path p, so the world transform is put back first.
      GdipSetWorldTransform(g, world);
      GpSolidFill* brush = nullptr;
      GdipCreateSolidFill(color, &brush);
      GdipSetCompositingMode(g, Compositing(pBlend));
      GdipFillPath(g, reinterpret_cast<GpBrush*>(brush), p);
      GdipSetCompositingMode(g, CompositingModeSourceOver);
      GdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    } else if (x1 > x0 && y1 > y0) {
      const int w = x1 - x0, h = y1 - y0, sw = w * kSubPixels, sh = h * kSubPixels;
      // The mask bitmap wraps these zeroed samples, so the white fill below writes straight into
      // them.
      std::vector<uint32_t> samples(static_cast<size_t>(sw) * static_cast<size_t>(sh), 0u);
      GpBitmap* mask = nullptr;
      GdipCreateBitmapFromScan0(
          sw, sh, sw * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(samples.data()), &mask);
      GpGraphics* mg = nullptr;
      if (mask && GdipGetImageGraphicsContext(mask, &mg) == Ok) {
        GdipSetSmoothingMode(mg, SmoothingModeNone);
        GdipSetPixelOffsetMode(mg, PixelOffsetModeHalf);
        // Maps a device point (x, y) to ((x - x0) * 4, (y - y0) * 4), because the translate
        // prepended last applies first.
        GdipScaleWorldTransform(mg, kSubPixels, kSubPixels, MatrixOrderPrepend);
        GdipTranslateWorldTransform(mg, static_cast<REAL>(-x0), static_cast<REAL>(-y0), MatrixOrderPrepend);
        GpSolidFill* white = nullptr;
        GdipCreateSolidFill(0xFFFFFFFFu, &white);
        GdipFillPath(mg, reinterpret_cast<GpBrush*>(white), device);
        GdipDeleteBrush(reinterpret_cast<GpBrush*>(white));
        // The flush makes the samples vector hold the finished fill before it is read.
        GdipFlush(mg, FlushIntentionSync);
        GdipDeleteGraphics(mg);
        // The colour at each pixel's coverage, premultiplied.
        std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
        const uint32_t ca = color >> 24, cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF,
                       cb = color & 0xFF;
        // kFull is 255 * 16 = 4080. For example, 8 covered samples sum to 2040, and colour alpha
        // 200 gives (200 * 2040 + 2040) / 4080 = 100. Red 255 then premultiplies to (255 * 100 +
        // 127) / 255 = 100.
        constexpr uint32_t kFull = 255u * kSubPixels * kSubPixels;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            uint32_t sum = 0;
            for (int sy = 0; sy < kSubPixels; ++sy) {
              const uint32_t* row =
                  &samples[static_cast<size_t>(y * kSubPixels + sy) * static_cast<size_t>(sw) +
                           static_cast<size_t>(x * kSubPixels)];
              for (int sx = 0; sx < kSubPixels; ++sx)
                sum += row[sx] >> 24;
            }
            const uint32_t a = (ca * sum + kFull / 2) / kFull;
            // Pixels with no coverage stay 0, which is fully transparent.
            if (a)
              out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                  (a << 24) | (((cr * a + 127) / 255) << 16) | (((cg * a + 127) / 255) << 8) |
                  ((cb * a + 127) / 255);
          }
        GpBitmap* coverage = nullptr;
        GdipCreateBitmapFromScan0(
            w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(out.data()), &coverage);
        if (coverage) {
          // The coverage image is drawn one-to-one at device pixel (x0, y0) with no resampling.
          // Afterwards the compositing and pixel offset go back to the defaults set in
          // PlatformResize.
          GdipSetInterpolationMode(g, InterpolationModeNearestNeighbor);
          GdipSetPixelOffsetMode(g, PixelOffsetModeNone);
          GdipSetCompositingMode(g, Compositing(pBlend));
          GdipDrawImageRectRectI(g, coverage, x0, y0, w, h, 0, 0, w, h, UnitPixel, nullptr, nullptr, nullptr);
          GdipSetCompositingMode(g, CompositingModeSourceOver);
          GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
          GdipDisposeImage(coverage);
        }
      }
      if (mask)
        GdipDisposeImage(mask);
    }
    // Restores the transform saved at the start. The same step runs for the large-path branch and
    // for an empty box.
    GdipSetWorldTransform(g, world);
    GdipDeleteMatrix(world);
    GdipDeletePath(device);
  }
  // Strokes a path with a plain pen of `thickness`, then frees the path.
  void StrokePlain(GpPath* p, const IColor& color, float thickness, const IBlend* pBlend) {
    // Takes ownership of p and deletes it afterwards. With UnitWorld, thickness is in points.
    GpPen* pen = nullptr;
    const ARGB argb = ToARGB(color, BlendWeight(pBlend));
    GdipCreatePen1(argb, thickness, UnitWorld, &pen);
    Stroke(p, pen, argb, pBlend);
    GdipDeletePen(pen);
    GdipDeletePath(p);
  }
  // Strokes by filling the pen's outline, so strokes are smoothed like fills.
  void Stroke(GpPath* p, GpPen* pen, ARGB color, const IBlend* pBlend) {
    // The input path is left untouched. If cloning or widening fails, nothing is drawn. Widening
    // applies the pen's width, caps, joins and dashes, with a flatness of 0.1, in the path's own
    // point units.
    GpPath* outline = nullptr;
    if (GdipClonePath(p, &outline) != Ok)
      return;
    if (GdipWidenPath(outline, pen, nullptr, 0.1f) == Ok) {
      GdipSetPathFillMode(outline, FillModeWinding);
      Fill(outline, color, pBlend);
    }
    GdipDeletePath(outline);
  }
  GpStringFormat* TypographicFormat() {
    // Clones the shared generic typographic format so the flags can be changed; the caller deletes
    // the clone. Measuring trailing spaces makes "a " wider than "a".
    GpStringFormat* generic = nullptr;
    GpStringFormat* format = nullptr;
    GdipStringFormatGetGenericTypographic(&generic);
    GdipCloneStringFormat(generic, &format);
    GdipSetStringFormatFlags(
        format, StringFormatFlagsNoWrap | StringFormatFlagsNoClip | StringFormatFlagsMeasureTrailingSpaces);
    return format;
  }
};

IGraphicsGdiplus::IGraphicsGdiplus(IEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale), mImpl(std::make_unique<Impl>(*this)) {
  // The qualified call runs this class's version, so the buffer exists before any drawing call.
  IGraphicsGdiplus::PlatformResize();
}

IGraphicsGdiplus::~IGraphicsGdiplus() {
  // Controls hold images of this back end: let them go while it still exists.
  RemoveAllControls();
}

void IGraphicsGdiplus::PlatformResize() {
  mImpl->ReleaseBacking();
  // Saved states belong to the Graphics being deleted, so they are dropped with it.
  mImpl->states.clear();
  const int w = std::max(1, PixelWidth()), h = std::max(1, PixelHeight());
  mImpl->width = w;
  mImpl->height = h;
  // The buffer is sized even when GDI+ is unavailable, so GetPixels still gives a blank image of
  // the right size.
  mImpl->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
  if (!mImpl->gdiplus)
    return;
  GdipCreateBitmapFromScan0(
      w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(mImpl->pixels.data()), &mImpl->backing);
  if (!mImpl->backing)
    return;
  GdipGetImageGraphicsContext(mImpl->backing, &mImpl->g);
  GpGraphics* g = mImpl->g;
  GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
  // Pixel centres at half coordinates, as Cairo has them.
  GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
  GdipSetTextRenderingHint(g, TextRenderingHintAntiAlias);
  GdipSetCompositingQuality(g, CompositingQualityHighQuality);
  mImpl->ApplyScale();
}

// The Save here is paired with EndRegion's Restore. The clip is replaced, not intersected, by the
// region in whole device pixels rounded with lround, and cleared to transparent. Then the point
// scale is reapplied.
void IGraphicsGdiplus::BeginRegion(const IRECT& region) {
  GpGraphics* g = mImpl->g;
  if (!g)
    return;
  mImpl->Save();
  GdipResetWorldTransform(g);
  const double s = GetBackingPixelScale();
  const INT l = static_cast<INT>(std::lround(region.L * s)), t = static_cast<INT>(std::lround(region.T * s));
  const INT r = static_cast<INT>(std::lround(region.R * s)), b = static_cast<INT>(std::lround(region.B * s));
  GdipSetClipRectI(g, l, t, r - l, b - t, CombineModeReplace);
  GdipGraphicsClear(g, 0);
  mImpl->ApplyScale();
}

void IGraphicsGdiplus::BeginClip(const IRECT& clip) {
  if (!mImpl->g)
    return;
  mImpl->Save();
  // The clip is in points under the current transform and intersects the current clip.
  GdipSetClipRect(mImpl->g, clip.L, clip.T, clip.W(), clip.H(), CombineModeIntersect);
}

void IGraphicsGdiplus::EndClip() {
  if (mImpl->g)
    mImpl->Restore();
}

void IGraphicsGdiplus::EndRegion() {
  if (!mImpl->g)
    return;
  mImpl->Restore();
  // Flushing makes the buffer hold everything drawn in the region.
  GdipFlush(mImpl->g, FlushIntentionSync);
}

void IGraphicsGdiplus::FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend) {
  if (!mImpl->g)
    return;
  // Drawn by GDI+ with its own anti-aliasing rather than the coverage fill. Compositing is set
  // back to source-over afterwards.
  GpSolidFill* brush = nullptr;
  GdipCreateSolidFill(ToARGB(color, BlendWeight(pBlend)), &brush);
  GdipSetCompositingMode(mImpl->g, Compositing(pBlend));
  GdipFillRectangle(mImpl->g, reinterpret_cast<GpBrush*>(brush), bounds.L, bounds.T, bounds.W(), bounds.H());
  GdipSetCompositingMode(mImpl->g, CompositingModeSourceOver);
  GdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
}

void IGraphicsGdiplus::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend,
                                float thickness) {
  if (!mImpl->g)
    return;
  // The outline is built as a path and stroked through the coverage fill. StrokePlain deletes the
  // path.
  GpPath* p = nullptr;
  GdipCreatePath(FillModeWinding, &p);
  GdipAddPathRectangle(p, bounds.L, bounds.T, bounds.W(), bounds.H());
  mImpl->StrokePlain(p, color, thickness, pBlend);
}

void IGraphicsGdiplus::DrawLine(const IColor& color, float x1, float y1, float x2, float y2,
                                const IBlend* pBlend, float thickness) {
  if (!mImpl->g)
    return;
  // The pen's default caps are flat, so the line ends at its endpoints.
  GpPath* p = nullptr;
  GdipCreatePath(FillModeWinding, &p);
  GdipAddPathLine(p, x1, y1, x2, y2);
  mImpl->StrokePlain(p, color, thickness, pBlend);
}

void IGraphicsGdiplus::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, float srcX, float srcY,
                                  const IBlend* pBlend) {
  GpGraphics* g = mImpl->g;
  if (!bitmap.IsValid() || !g)
    return;
  auto* b = static_cast<WinBitmap*>(bitmap.GetAPIBitmap());
  // For example, L = 10 and srcX = 4 at scale 2 give a device origin of 12. The origin is the
  // point position times the scale, not run through the current world transform.
  const double s = GetBackingPixelScale();
  int w = 0, h = 0;
  GpBitmap* src = b->BitmapFor(s, w, h);
  if (!src)
    return;
  mImpl->Save();
  // The clip is set before the transform is reset, so bounds are in points.
  GdipSetClipRect(g, bounds.L, bounds.T, bounds.W(), bounds.H(), CombineModeIntersect);
  GdipResetWorldTransform(g);
  // The image's origin on whole device pixels: images stay sharp and are
  // copied without resampling.
  const INT ox = static_cast<INT>(std::lround((bounds.L - srcX) * s));
  const INT oy = static_cast<INT>(std::lround((bounds.T - srcY) * s));
  GdipSetInterpolationMode(g, InterpolationModeNearestNeighbor);
  GdipSetPixelOffsetMode(g, PixelOffsetModeNone);
  GdipSetCompositingMode(g, Compositing(pBlend));
  GpImageAttributes* attributes = nullptr;
  const float weight = BlendWeight(pBlend);
  // Below full weight, a colour matrix scales alpha by the weight and leaves the other channels
  // unchanged. At full weight, no attributes are used.
  if (weight < 1.f) {
    ColorMatrix m{};
    for (int i = 0; i < 5; ++i)
      m.m[i][i] = 1.f;
    m.m[3][3] = weight;
    GdipCreateImageAttributes(&attributes);
    GdipSetImageAttributesColorMatrix(
        attributes, ColorAdjustTypeDefault, TRUE, &m, nullptr, ColorMatrixFlagsDefault);
  }
  GdipDrawImageRectRectI(g, src, ox, oy, w, h, 0, 0, w, h, UnitPixel, attributes, nullptr, nullptr);
  if (attributes)
    GdipDisposeImageAttributes(attributes);
  // Restores the clip, transform and modes changed above.
  mImpl->Restore();
}

void IGraphicsGdiplus::DrawText(const IText& text, const char* str, const IRECT& bounds,
                                const IBlend* pBlend) {
  if (!str || !*str || !mImpl->g)
    return;
  const std::wstring wide = Widen(str);
  GpStringFormat* format = mImpl->TypographicFormat();
  double x = 0, y = 0, advance = 0, ascent = 0, descent = 0;
  GpFont* font = mImpl->Place(text, wide, bounds, format, x, y, advance, ascent, descent);
  if (font) {
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(ToARGB(text.mFGColor, BlendWeight(pBlend)), &brush);
    // The box starts at the baseline minus ascent, is one point wider than the measured advance,
    // and is as tall as ascent plus descent.
    RectF box(static_cast<REAL>(x),
              static_cast<REAL>(y - ascent),
              static_cast<REAL>(advance + 1.0),
              static_cast<REAL>(ascent + descent));
    GdipSetCompositingMode(mImpl->g, Compositing(pBlend));
    GdipDrawString(mImpl->g,
                   wide.c_str(),
                   static_cast<INT>(wide.size()),
                   font,
                   &box,
                   format,
                   reinterpret_cast<GpBrush*>(brush));
    GdipSetCompositingMode(mImpl->g, CompositingModeSourceOver);
    GdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    GdipDeleteFont(font);
  }
  GdipDeleteStringFormat(format);
}

float IGraphicsGdiplus::MeasureText(const IText& text, const char* str, IRECT& bounds) {
  // With no graphics context, this returns 0 and leaves bounds unchanged.
  if (!mImpl->g)
    return 0.f;
  const std::wstring wide = Widen(str ? str : "");
  GpStringFormat* format = mImpl->TypographicFormat();
  double x = 0, y = 0, advance = 0, ascent = 0, descent = 0;
  GpFont* font = mImpl->Place(text, wide, bounds, format, x, y, advance, ascent, descent);
  if (font)
    GdipDeleteFont(font);
  GdipDeleteStringFormat(format);
  // If no font could be made, bounds becomes an empty rectangle at the origin and the result is 0.
  bounds = IRECT(static_cast<float>(x),
                 static_cast<float>(y - ascent),
                 static_cast<float>(x + advance),
                 static_cast<float>(y + descent));
  return static_cast<float>(advance);
}

void IGraphicsGdiplus::PathClear() {
  // Keeps the path object for reuse. Only the current point is forgotten.
  if (mImpl->path)
    GdipResetPath(mImpl->path);
  mImpl->hasPoint = false;
}

void IGraphicsGdiplus::PathMoveTo(float x, float y) {
  // Starting a new figure keeps the next segment from joining the previous figure.
  GdipStartPathFigure(mImpl->Path());
  mImpl->hasPoint = true;
  mImpl->curX = x;
  mImpl->curY = y;
}

void IGraphicsGdiplus::PathLineTo(float x, float y) {
  if (!mImpl->hasPoint) {
    PathMoveTo(x, y);
    return;
  }
  // Adds a segment from the tracked point. For example, MoveTo(0, 0) and then LineTo(5, 0) add the
  // segment from (0, 0) to (5, 0).
  GdipAddPathLine(mImpl->Path(), mImpl->curX, mImpl->curY, x, y);
  mImpl->curX = x;
  mImpl->curY = y;
}

void IGraphicsGdiplus::PathClose() {
  if (mImpl->path)
    GdipClosePathFigure(mImpl->path);
}

void IGraphicsGdiplus::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                                  const IBlend* pBlend) {
  GpGraphics* g = mImpl->g;
  if (g && mImpl->path) {
    GpPen* pen = nullptr;
    GdipCreatePen1(ToARGB(pattern.mColor, BlendWeight(pBlend)), thickness, UnitWorld, &pen);
    const LineCap cap = options.mCapOption == ELineCap::Round
                            ? LineCapRound
                            : (options.mCapOption == ELineCap::Square ? LineCapSquare : LineCapFlat);
    // Sets the start cap, end cap and dash cap together.
    GdipSetPenLineCap197819(pen, cap, cap, cap == LineCapRound ? DashCapRound : DashCapFlat);
    GdipSetPenLineJoin(
        pen,
        options.mJoinOption == ELineJoin::Round
            ? LineJoinRound
            : (options.mJoinOption == ELineJoin::Bevel ? LineJoinBevel : LineJoinMiterClipped));
    GdipSetPenMiterLimit(pen, options.mMiterLimit);
    if (!options.mDash.empty() && thickness > 0.f) {
      // GDI+ measures dashes in pen widths.
      std::vector<REAL> dash;
      for (float d : options.mDash)
        dash.push_back(std::max(d, 1e-3f) / thickness);
      // An odd list is repeated, so on and off keep alternating: [4, 2, 1] becomes [4, 2, 1, 4, 2,
      // 1].
      if (dash.size() % 2)
        dash.insert(dash.end(), dash.begin(), dash.end());
      GdipSetPenDashArray(pen, dash.data(), static_cast<INT>(dash.size()));
      GdipSetPenDashOffset(pen, options.mDashOffset / thickness);
    }
    mImpl->Stroke(mImpl->path, pen, ToARGB(pattern.mColor, BlendWeight(pBlend)), pBlend);
    GdipDeletePen(pen);
  }
  // The path is cleared even when nothing was drawn, so each stroke consumes it.
  PathClear();
}

void IGraphicsGdiplus::PathFill(const IPattern& pattern, const IBlend* pBlend) {
  GpGraphics* g = mImpl->g;
  if (g && mImpl->path) {
    // Fills with the winding rule the path was created with. The path is then cleared.
    mImpl->Fill(mImpl->path, ToARGB(pattern.mColor, BlendWeight(pBlend)), pBlend);
  }
  PathClear();
}

bool IGraphicsGdiplus::LocateResource(const char* fileName, std::string& fullPath) const {
  if (!fileName || !*fileName)
    return false;
  // The lookup order is an RCDATA resource of the module, then a full drive or UNC path, then the
  // base class. A resource "knob.png" gives "module-resource:knob.png", which ReadResource
  // recognises.
  if (HMODULE module = mImpl->Module()) {
    if (FindResourceA(module, fileName, MAKEINTRESOURCEA(10) /* RT_RCDATA */)) {
      fullPath = std::string(kModuleResourcePrefix) + fileName;
      return true;
    }
  }
  // A full Windows path ("C:\...", "\\server\...") as given.
  const bool drivePath = std::isalpha(static_cast<unsigned char>(fileName[0])) && fileName[1] == ':';
  if (drivePath || (fileName[0] == '\\' && fileName[1] == '\\')) {
    const DWORD attributes = GetFileAttributesA(fileName);
    // A path that is missing or is a directory fails here, without going on to the base class.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    fullPath = fileName;
    return true;
  }
  return IGraphics::LocateResource(fileName, fullPath);
}

std::shared_ptr<APIBitmap> IGraphicsGdiplus::LoadAPIBitmap(const char* path, int scale) {
  if (!mImpl->gdiplus)
    return nullptr;
  const std::vector<BYTE> bytes = ReadResource(mImpl->Module(), path);
  if (bytes.empty())
    return nullptr;
  // The bytes are decoded through a memory stream. Unreadable data, a failed decode or a zero size
  // all return null.
  IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (!stream)
    return nullptr;
  GpBitmap* decoded = nullptr;
  GdipCreateBitmapFromStream(stream, &decoded);
  GpBitmap* copy = nullptr;
  UINT w = 0, h = 0;
  if (decoded) {
    GdipGetImageWidth(decoded, &w);
    GdipGetImageHeight(decoded, &h);
    // A copy of its own in the drawing format: the stream can go.
    if (w > 0 && h > 0)
      GdipCloneBitmapAreaI(
          0, 0, static_cast<INT>(w), static_cast<INT>(h), PixelFormat32bppPARGB, decoded, &copy);
    GdipDisposeImage(decoded);
  }
  stream->Release();
  if (!copy)
    return nullptr;
  // The decoder's pixel size becomes the bitmap's size.
  return std::make_shared<WinBitmap>(copy, static_cast<int>(w), static_cast<int>(h), scale);
}

bool IGraphicsGdiplus::LoadAPIFont(const char* fontID, const char* path) {
  if (!mImpl->gdiplus)
    return false;
  // Each font gets its own private collection, and only its first family is used. On any failure
  // the unique_ptr frees what was made so far.
  auto font = std::make_unique<WinFont>();
  font->bytes = ReadResource(mImpl->Module(), path);
  if (font->bytes.empty() || GdipNewPrivateFontCollection(&font->collection) != Ok)
    return false;
  if (GdipPrivateAddMemoryFont(font->collection, font->bytes.data(), static_cast<INT>(font->bytes.size())) !=
      Ok)
    return false;
  INT found = 0;
  GpFontFamily* family = nullptr;
  if (GdipGetFontCollectionFamilyList(font->collection, 1, &family, &found) != Ok || found < 1 || !family)
    return false;
  // The list's family belongs to the collection: keep a clone of our own.
  GdipCloneFontFamily(family, &font->family);
  if (!font->family)
    return false;
  // Loading under an existing ID destroys the previous WinFont.
  mImpl->fonts[fontID] = std::move(font);
  return true;
}

const uint32_t* IGraphicsGdiplus::GetPixels(int& width, int& height) const {
  // The flush makes the buffer current. Rows are exactly width pixels apart, so no stride is
  // returned.
  if (mImpl->g)
    GdipFlush(mImpl->g, FlushIntentionSync);
  width = mImpl->width;
  height = mImpl->height;
  return mImpl->pixels.data();
}

IColor IGraphicsGdiplus::GetPixel(int x, int y) const {
  int w = 0, h = 0;
  const uint32_t* data = GetPixels(w, h);
  if (!data || x < 0 || y < 0 || x >= w || y >= h)
    return IColor(0, 0, 0, 0);
  // Indexed by width, since the buffer has no row padding. Unpremultiplied with rounding: a = 51
  // and a stored 51 give (51 * 255 + 25) / 51 = 255.
  const uint32_t p = data[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  const int a = static_cast<int>(p >> 24);
  if (a == 0)
    return IColor(0, 0, 0, 0);
  auto un = [a](uint32_t c) { return static_cast<int>((c * 255 + static_cast<uint32_t>(a) / 2) / a); };
  return IColor(a, un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF));
}
} // namespace igraphics
} // namespace iplug
