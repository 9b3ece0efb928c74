#pragma once
// Drawing helpers for the artwork generator: a Cairo image for one bitmap of
// the table, frame by frame in points, and the one typeface all text uses.

#include <cairo.h>

#include <string>

#include "EditorArt.h"

namespace umbergrove::art {

struct Colour {
  double r, g, b, a = 1.0;
};

// Colour from 0..255 components.
constexpr Colour Rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

void SetColour(cairo_t* cr, const Colour& c);

// The typeface of all text: the font file when it loads, else a sans-serif
// face that Cairo finds on the system.
class Typeface {
public:
  explicit Typeface(const std::string& fontFile);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  bool FromFile() const { return mFromFile; }
  cairo_font_face_t* Face() const { return mFace; }

private:
  cairo_font_face_t* mFace = nullptr;
  bool mFromFile = false;
};

enum class ETextAlign { Left, Centre, Right };

// Text on a baseline; tracking adds space between letters, in points.
void DrawText(cairo_t* cr, const Typeface& face, const char* text, double sizePts, double x, double baseline,
              ETextAlign align, const Colour& colour, double tracking = 0.0);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Draws every frame of one bitmap and writes it as a PNG. The callback gets
// a context in points (scaled by kArtScale, clipped to the frame, origin at
// the frame's top-left), the frame index, and the frame's size in points.
template <typename DrawFrame>
bool RenderBitmap(const BitmapSpec& spec, const std::string& path, DrawFrame&& drawFrame);

bool WritePng(cairo_surface_t* surface, const std::string& path);

template <typename DrawFrame>
bool RenderBitmap(const BitmapSpec& spec, const std::string& path, DrawFrame&& drawFrame) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, spec.widthPx, spec.heightPx);
  cairo_t* cr = cairo_create(surface);
  const int frameHPx = FrameHeightPx(spec);
  const double w = double(spec.widthPx) / kArtScale;
  const double h = double(frameHPx) / kArtScale;
  for (int f = 0; f < spec.frames; ++f) {
    cairo_save(cr);
    cairo_translate(cr, 0.0, double(f * frameHPx));
    cairo_scale(cr, kArtScale, kArtScale);
    cairo_rectangle(cr, 0.0, 0.0, w, h);
    cairo_clip(cr);
    drawFrame(cr, f, w, h);
    cairo_restore(cr);
  }
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && WritePng(surface, path);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return ok;
}

} // namespace umbergrove::art
