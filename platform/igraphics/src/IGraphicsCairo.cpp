/*
 * Draws the editor through Cairo into an ARGB32 image surface in memory, with the context scaled
 * so drawing calls take points while the surface holds device pixels. The constructor and
 * PlatformResize build the surface and context. Each frame runs BeginRegion, which clears and
 * clips a rectangle, then the drawing calls, then EndRegion, which restores and flushes; BeginClip
 * and EndClip pairs may nest inside. Each fill, stroke, text and image call wraps its state
 * changes in a cairo_save/cairo_restore pair, so no operator, colour or font carries over to the
 * next call. Images are PNG surfaces wrapped in CairoBitmap, fonts are FreeType faces turned into
 * Cairo font faces kept by ID, and GetPixels, GetPixel and WritePNG read the surface back.
 */
#include "IGraphicsCairo.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace iplug {
namespace igraphics {
namespace {
// Pixman, under Cairo, allocates its table of implementations when it is
// loaded and never frees it. A host that unloads the plug-in's module would
// unload pixman with it and leak that table at every reload: pixman stays
// loaded for the life of the process instead.
[[maybe_unused]] const bool gPixmanPinned =
    dlopen("libpixman-1.so.0", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;

// One FreeType library for the process: font faces that Cairo keeps in its
// caches may outlive any one graphics object. FreeType calls on it are
// serialised.
std::mutex gFreeTypeMutex;

// The function-local static is initialised once, on first call. A failed FT_Init_FreeType is
// stored as null and not retried, so callers test for null. LoadAPIFont calls this with
// gFreeTypeMutex held.
FT_Library FreeTypeLibrary() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0)
      l = nullptr;
    return l;
  }();
  return lib;
}

// Destroy notifier attached to each Cairo font face as user data. It runs when Cairo drops its
// last reference to the face, which can happen from Cairo's caches after the graphics object is
// gone. That is why it takes the process-wide mutex rather than any per-object state.
void DoneFace(void* face) {
  std::lock_guard<std::mutex> lock(gFreeTypeMutex);
  FT_Done_Face(static_cast<FT_Face>(face));
}

// Cairo tells user-data keys apart by their address, not their contents; this object's address
// names the FT_Face attachment.
const cairo_user_data_key_t kFaceKey{};

// Owns its surface and, when made, one resampled copy, and destroys both. Copying is deleted
// because two copies would destroy the same surfaces twice. The width and height come from the
// surface in pixels; scale is the pixels per point the image was made for.
class CairoBitmap : public APIBitmap {
public:
  CairoBitmap(cairo_surface_t* surface, int scale)
      : APIBitmap(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), scale),
        mSurface(surface) {}
  ~CairoBitmap() override {
    if (mScaled)
      cairo_surface_destroy(mScaled);
    cairo_surface_destroy(mSurface);
  }
  CairoBitmap(const CairoBitmap&) = delete;
  CairoBitmap& operator=(const CairoBitmap&) = delete;

  // The image resampled once for pixelsPerPoint, so drawing it is a plain
  // copy instead of a filtered resampling on every frame.
  cairo_surface_t* SurfaceFor(double pixelsPerPoint) {
    // For example, a bitmap of scale 2 drawn at 1 pixel per point gives 0.5, and a bitmap of scale
    // 1 drawn at 2 gives 2.0.
    const double ratio = pixelsPerPoint / GetScale();
    if (std::fabs(ratio - 1.0) < 1e-6)
      return mSurface;
    // The cache keeps only one scaled copy, keyed by the exact pixelsPerPoint. A different scale
    // replaces it.
    if (mScaled && mScaledFor == pixelsPerPoint)
      return mScaled;
    if (mScaled)
      cairo_surface_destroy(mScaled);
    // For example, a width of 101 at ratio 0.5 gives ceil(50.5 - 1e-6) = 51. The 1e-6 keeps an
    // exact product such as 50 from being pushed up a pixel by rounding error, and the max keeps
    // the surface at least 1 pixel.
    const int w = std::max(1, static_cast<int>(std::ceil(GetWidth() * ratio - 1e-6)));
    const int h = std::max(1, static_cast<int>(std::ceil(GetHeight() * ratio - 1e-6)));
    mScaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(mScaled);
    cairo_scale(cr, ratio, ratio);
    cairo_set_source_surface(cr, mSurface, 0.0, 0.0);
    // The filtered resample happens only here, once. DrawBitmap later copies the result with the
    // nearest filter.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    mScaledFor = pixelsPerPoint;
    return mScaled;
  }

private:
  cairo_surface_t* mSurface;
  cairo_surface_t* mScaled = nullptr;
  double mScaledFor = 0.0;
};

// A null blend and any method not listed draw with CAIRO_OPERATOR_OVER.
cairo_operator_t Operator(const IBlend* pBlend) {
  switch (pBlend ? pBlend->mMethod : EBlend::Default) {
  case EBlend::Clobber:
    return CAIRO_OPERATOR_SOURCE;
  case EBlend::SrcIn:
    return CAIRO_OPERATOR_IN;
  case EBlend::SrcOut:
    return CAIRO_OPERATOR_OUT;
  case EBlend::SrcAtop:
    return CAIRO_OPERATOR_ATOP;
  case EBlend::DstOver:
    return CAIRO_OPERATOR_DEST_OVER;
  case EBlend::DstIn:
    return CAIRO_OPERATOR_DEST_IN;
  case EBlend::DstOut:
    return CAIRO_OPERATOR_DEST_OUT;
  case EBlend::DstAtop:
    return CAIRO_OPERATOR_DEST_ATOP;
  case EBlend::Add:
    return CAIRO_OPERATOR_ADD;
  case EBlend::XOR:
    return CAIRO_OPERATOR_XOR;
  default:
    return CAIRO_OPERATOR_OVER;
  }
}
} // namespace

// The surface and context are rebuilt on each resize, but fonts persist across resizes. The map
// holds one reference to each Cairo font face.
struct IGraphicsCairo::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::map<std::string, cairo_font_face_t*> fonts;

  // The map's font-face references are dropped after the context. Each FT_Face is freed by
  // DoneFace only once Cairo releases its own last reference.
  ~Impl() {
    Release();
    for (auto& f : fonts)
      cairo_font_face_destroy(f.second);
  }
  void Release() {
    if (cr)
      cairo_destroy(cr);
    if (surface)
      cairo_surface_destroy(surface);
    // Nulling both after destroying them makes a second call, such as the destructor's after a
    // resize, do nothing.
    cr = nullptr;
    surface = nullptr;
  }
  // Operator and colour at the blend's weight, inside a saved state.
  void Begin(const IColor& color, const IBlend* pBlend) {
    // The cairo_save opened here must be closed by the caller's cairo_restore. Alpha is the
    // colour's alpha times the blend weight: A = 200 at weight 0.5 gives about 0.39.
    cairo_save(cr);
    cairo_set_operator(cr, Operator(pBlend));
    cairo_set_source_rgba(
        cr, color.R / 255.0, color.G / 255.0, color.B / 255.0, color.A / 255.0 * BlendWeight(pBlend));
  }
  // An ID with no loaded font falls back to Cairo's "sans-serif" toy face. A size of zero or less
  // is drawn at 1.
  void SelectFont(const IText& text) {
    auto it = fonts.find(text.mFont);
    if (it != fonts.end())
      cairo_set_font_face(cr, it->second);
    else
      cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, text.mSize > 0.f ? text.mSize : 1.0);
  }
  // Where the text's baseline starts for the style's alignments in bounds.
  void Place(const IText& text, const char* str, const IRECT& bounds, double& x, double& y, double& advance,
             double& height) {
    // Vertical placement uses the font's ascent and descent, not the string's ink extents. So
    // every string in one font and bounds shares a baseline. Horizontal placement uses the
    // advance. An alignment value not listed leaves x or y as the caller set it.
    cairo_text_extents_t te;
    cairo_font_extents_t fe;
    cairo_text_extents(cr, str, &te);
    cairo_font_extents(cr, &fe);
    advance = te.x_advance;
    height = fe.ascent + fe.descent;
    switch (text.mAlign) {
    case EAlign::Near:
      x = bounds.L;
      break;
    case EAlign::Center:
      x = bounds.MW() - 0.5 * te.x_advance;
      break;
    case EAlign::Far:
      x = bounds.R - te.x_advance;
      break;
    }
    switch (text.mVAlign) {
    case EVAlign::Top:
      y = bounds.T + fe.ascent;
      break;
    case EVAlign::Middle:
      // For example, with T = 0, B = 20, ascent 10 and descent 2, the baseline is at 10 + 0.5 * 8
      // = 14.
      y = bounds.MH() + 0.5 * (fe.ascent - fe.descent);
      break;
    case EVAlign::Bottom:
      y = bounds.B - fe.descent;
      break;
    }
  }
};

IGraphicsCairo::IGraphicsCairo(IEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale), mImpl(std::make_unique<Impl>()) {
  // The qualified call runs this class's version, so the surface and context exist before any
  // drawing call.
  IGraphicsCairo::PlatformResize();
}

IGraphicsCairo::~IGraphicsCairo() {
  // Controls hold images of this back end: let them go while it still exists.
  RemoveAllControls();
}

void IGraphicsCairo::PlatformResize() {
  // Drops the old surface, so its pixels are lost and the next regions draw from clear. The size
  // is clamped to at least 1 by 1 so surface creation never gets a zero dimension.
  mImpl->Release();
  const int w = std::max(1, PixelWidth()), h = std::max(1, PixelHeight());
  mImpl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  mImpl->cr = cairo_create(mImpl->surface);
  const double s = GetBackingPixelScale();
  // Maps points to pixels: at a scale of 2, the point (10, 10) lands on pixel (20, 20).
  cairo_scale(mImpl->cr, s, s);
  // Text metrics independent of the scale, so text sits in the same place
  // at every size.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(mImpl->cr, options);
  cairo_font_options_destroy(options);
}

void IGraphicsCairo::BeginRegion(const IRECT& region) {
  cairo_t* cr = mImpl->cr;
  const double s = GetBackingPixelScale();
  // This save is paired with EndRegion's restore, which undoes the clip and brings back the scaled
  // matrix.
  cairo_save(cr);
  // The clear rectangle is built in device pixels, rounded to whole pixels. For example, L = 10.3
  // at scale 1.5 gives 15.45, which rounds to 15.
  cairo_identity_matrix(cr);
  const double l = std::round(region.L * s), t = std::round(region.T * s);
  const double r = std::round(region.R * s), b = std::round(region.B * s);
  cairo_new_path(cr);
  cairo_rectangle(cr, l, t, r - l, b - t);
  cairo_clip(cr);
  // CLEAR makes everything inside the clip transparent. Then the operator goes back to OVER and
  // the point scale is reapplied, while the clip stays in place.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_scale(cr, s, s);
}

void IGraphicsCairo::BeginClip(const IRECT& clip) {
  // The clip is in points under the current transform and intersects any clip already set. It must
  // be closed by EndClip.
  cairo_save(mImpl->cr);
  cairo_new_path(mImpl->cr);
  cairo_rectangle(mImpl->cr, clip.L, clip.T, clip.W(), clip.H());
  cairo_clip(mImpl->cr);
}

void IGraphicsCairo::EndClip() {
  // Discards any path left unfilled inside the clip, because cairo_restore does not reset the
  // path.
  cairo_new_path(mImpl->cr);
  cairo_restore(mImpl->cr);
}

void IGraphicsCairo::EndRegion() {
  cairo_restore(mImpl->cr);
  // Flushing makes the pixel data read by GetPixels match everything drawn in the region.
  cairo_surface_flush(mImpl->surface);
}

void IGraphicsCairo::FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend) {
  cairo_t* cr = mImpl->cr;
  mImpl->Begin(color, pBlend);
  cairo_new_path(cr);
  cairo_rectangle(cr, bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_fill(cr);
  cairo_restore(cr);
}

// The stroke is centred on the rectangle's edge, so half the thickness falls outside bounds.
void IGraphicsCairo::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend,
                              float thickness) {
  cairo_t* cr = mImpl->cr;
  mImpl->Begin(color, pBlend);
  cairo_new_path(cr);
  cairo_set_line_width(cr, thickness);
  cairo_rectangle(cr, bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_stroke(cr);
  cairo_restore(cr);
}

void IGraphicsCairo::DrawLine(const IColor& color, float x1, float y1, float x2, float y2,
                              const IBlend* pBlend, float thickness) {
  cairo_t* cr = mImpl->cr;
  mImpl->Begin(color, pBlend);
  cairo_new_path(cr);
  cairo_set_line_width(cr, thickness);
  // Butt caps end the line exactly at its two endpoints.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void IGraphicsCairo::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, float srcX, float srcY,
                                const IBlend* pBlend) {
  // srcX and srcY pick the point of the image that lands on bounds' top-left. For example, L = 10
  // and srcX = 4 put the image origin at 6 points, which is 12 device pixels at scale 2.
  if (!bitmap.IsValid())
    return;
  cairo_t* cr = mImpl->cr;
  // Relies on the image having been made by this class's LoadAPIBitmap.
  auto* b = static_cast<CairoBitmap*>(bitmap.GetAPIBitmap());
  const double pixelsPerPoint = GetBackingPixelScale();
  cairo_surface_t* src = b->SurfaceFor(pixelsPerPoint);
  // The image's origin on whole device pixels: images stay sharp and are
  // copied without resampling.
  double ox = bounds.L - srcX, oy = bounds.T - srcY;
  // Converted before the matrix is reset, so the current transform applies, including the scale
  // and any transform the caller added.
  cairo_user_to_device(cr, &ox, &oy);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, bounds.L, bounds.T, bounds.W(), bounds.H());
  // The clip is set while the point transform is still active, so bounds are measured in points.
  cairo_clip(cr);
  // From here the source offset is in device pixels. A whole-pixel offset with the nearest filter
  // gives a one-to-one copy.
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, Operator(pBlend));
  cairo_set_source_surface(cr, src, std::round(ox), std::round(oy));
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  // The blend weight becomes the paint alpha. No colour is involved.
  cairo_paint_with_alpha(cr, BlendWeight(pBlend));
  cairo_restore(cr);
}

void IGraphicsCairo::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend) {
  // A null or empty string draws nothing and changes no state.
  if (!str || !*str)
    return;
  cairo_t* cr = mImpl->cr;
  mImpl->Begin(text.mFGColor, pBlend);
  mImpl->SelectFont(text);
  double x = 0, y = 0, advance = 0, height = 0;
  mImpl->Place(text, str, bounds, x, y, advance, height);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, str);
  cairo_restore(cr);
}

float IGraphicsCairo::MeasureText(const IText& text, const char* str, IRECT& bounds) {
  // A null string is measured as empty, giving zero advance.
  if (!str)
    str = "";
  cairo_t* cr = mImpl->cr;
  // The save and restore keep the font selection from carrying over to later calls.
  cairo_save(cr);
  mImpl->SelectFont(text);
  double x = 0, y = 0, advance = 0, height = 0;
  // bounds is read here as the area to align in, and afterwards is overwritten with the text's
  // box. That box runs from baseline minus ascent to baseline plus descent, and is as wide as the
  // advance.
  mImpl->Place(text, str, bounds, x, y, advance, height);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_restore(cr);
  bounds = IRECT(static_cast<float>(x),
                 static_cast<float>(y - fe.ascent),
                 static_cast<float>(x + advance),
                 static_cast<float>(y + fe.descent));
  return static_cast<float>(advance);
}

void IGraphicsCairo::PathClear() { cairo_new_path(mImpl->cr); }
void IGraphicsCairo::PathMoveTo(float x, float y) { cairo_move_to(mImpl->cr, x, y); }
// A line with no current point starts a new figure at that point, as PathMoveTo would.
void IGraphicsCairo::PathLineTo(float x, float y) {
  if (cairo_has_current_point(mImpl->cr))
    cairo_line_to(mImpl->cr, x, y);
  else
    cairo_move_to(mImpl->cr, x, y);
}
void IGraphicsCairo::PathClose() { cairo_close_path(mImpl->cr); }

// cairo_stroke consumes the path, so the next path starts empty. Dash lengths and offset are in
// points. With no dashes, the solid line comes from the state that Begin saved.
void IGraphicsCairo::PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options,
                                const IBlend* pBlend) {
  cairo_t* cr = mImpl->cr;
  mImpl->Begin(pattern.mColor, pBlend);
  cairo_set_line_width(cr, thickness);
  cairo_set_miter_limit(cr, options.mMiterLimit);
  cairo_set_line_cap(
      cr,
      options.mCapOption == ELineCap::Round
          ? CAIRO_LINE_CAP_ROUND
          : (options.mCapOption == ELineCap::Square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT));
  cairo_set_line_join(
      cr,
      options.mJoinOption == ELineJoin::Round
          ? CAIRO_LINE_JOIN_ROUND
          : (options.mJoinOption == ELineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER));
  if (!options.mDash.empty()) {
    // Cairo takes the dash lengths as an array of doubles.
    std::vector<double> dash(options.mDash.begin(), options.mDash.end());
    cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), options.mDashOffset);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Fills with the context's fill rule and consumes the path.
void IGraphicsCairo::PathFill(const IPattern& pattern, const IBlend* pBlend) {
  mImpl->Begin(pattern.mColor, pBlend);
  cairo_fill(mImpl->cr);
  cairo_restore(mImpl->cr);
}

std::shared_ptr<APIBitmap> IGraphicsCairo::LoadAPIBitmap(const char* path, int scale) {
  // On failure Cairo returns an error surface rather than null. So the status is checked, and that
  // surface is destroyed too. A zero-sized image is also rejected, and every failure returns null.
  cairo_surface_t* s = cairo_image_surface_create_from_png(path);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) <= 0 ||
      cairo_image_surface_get_height(s) <= 0) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return std::make_shared<CairoBitmap>(s, scale);
}

bool IGraphicsCairo::LoadAPIFont(const char* fontID, const char* path) {
  FT_Face face = nullptr;
  {
    std::lock_guard<std::mutex> lock(gFreeTypeMutex);
    FT_Library lib = FreeTypeLibrary();
    if (!lib || FT_New_Face(lib, path, 0, &face) != 0 || !face)
      return false;
    // A face with no glyphs is rejected and freed here, while the lock is still held.
    if (face->num_glyphs <= 0) {
      FT_Done_Face(face);
      return false;
    }
  }
  cairo_font_face_t* ff = cairo_ft_font_face_create_for_ft_face(face, 0);
  // Once DoneFace is attached, the Cairo face owns the FT_Face. If creation or attaching fails, no
  // notifier is attached, so the FT_Face is freed by hand.
  if (cairo_font_face_status(ff) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(ff, &kFaceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(ff);
    DoneFace(face);
    return false;
  }
  // Loading under an existing ID drops the map's reference to the old face. Cairo may keep that
  // face alive while it is cached, and it is freed through DoneFace later.
  auto it = mImpl->fonts.find(fontID);
  if (it != mImpl->fonts.end()) {
    cairo_font_face_destroy(it->second);
    it->second = ff;
  } else {
    mImpl->fonts[fontID] = ff;
  }
  return true;
}

const uint32_t* IGraphicsCairo::GetPixels(int& width, int& height, int& stride) const {
  // Rows are stride bytes apart, which can be more than width * 4. Pixels are premultiplied ARGB,
  // held as native-endian 32-bit words.
  cairo_surface_flush(mImpl->surface);
  width = cairo_image_surface_get_width(mImpl->surface);
  height = cairo_image_surface_get_height(mImpl->surface);
  stride = cairo_image_surface_get_stride(mImpl->surface);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(mImpl->surface));
}

IColor IGraphicsCairo::GetPixel(int x, int y) const {
  int w = 0, h = 0, stride = 0;
  const uint32_t* data = GetPixels(w, h, stride);
  // Coordinates outside the surface, or a missing buffer, give transparent black.
  if (!data || x < 0 || y < 0 || x >= w || y >= h)
    return IColor(0, 0, 0, 0);
  const uint32_t p = *reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(data) +
                                                        static_cast<size_t>(y) * static_cast<size_t>(stride) +
                                                        static_cast<size_t>(x) * 4);
  const int a = static_cast<int>(p >> 24);
  // A zero alpha returns zeros directly, which avoids dividing by zero below.
  if (a == 0)
    return IColor(0, 0, 0, 0);
  // Undoes the premultiplication with rounding. For example, with a = 128 and a stored red of 64,
  // (64 * 255 + 64) / 128 = 128.
  auto un = [a](uint32_t c) { return static_cast<int>((c * 255 + static_cast<uint32_t>(a) / 2) / a); };
  return IColor(a, un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF));
}

bool IGraphicsCairo::WritePNG(const char* path) const {
  // Returns true only if Cairo reports success writing the PNG.
  cairo_surface_flush(mImpl->surface);
  return cairo_surface_write_to_png(mImpl->surface, path) == CAIRO_STATUS_SUCCESS;
}
} // namespace igraphics
} // namespace iplug
