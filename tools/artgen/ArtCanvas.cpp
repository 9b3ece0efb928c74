/*
 * Implements the Cairo drawing helpers: a typeface loaded through FreeType with a sans-serif
 * fallback, text on a baseline with alignment and letter spacing, a rounded-rectangle path and PNG
 * output. When a Typeface comes from a file, the FreeType library and face are attached to the
 * Cairo face as user data and freed by ReleaseFreeType when Cairo drops its last reference.
 * DrawText wraps its work in save and restore, so its font, options and colour do not leak into
 * the caller's context.
 */
#include "ArtCanvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace umbergrove::art {

void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

namespace {
struct FreeTypeHold {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// Cairo identifies attached data by this key's address, not its contents.
const cairo_user_data_key_t kFreeTypeKey{};

// Cairo keeps the face alive as long as it caches it; the FreeType objects
// go with it.
void ReleaseFreeType(void* p) {
  auto* hold = static_cast<FreeTypeHold*>(p);
  FT_Done_Face(hold->face);
  FT_Done_FreeType(hold->library);
  delete hold;
}
} // namespace

// Any failed step frees whatever was created and falls through to the toy face, leaving mFromFile
// false.
Typeface::Typeface(const std::string& fontFile) {
  if (!fontFile.empty()) {
    auto* hold = new FreeTypeHold;
    if (FT_Init_FreeType(&hold->library) == 0 &&
        FT_New_Face(hold->library, fontFile.c_str(), 0, &hold->face) == 0) {
      mFace = cairo_ft_font_face_create_for_ft_face(hold->face, 0);
      if (cairo_font_face_status(mFace) == CAIRO_STATUS_SUCCESS &&
          cairo_font_face_set_user_data(mFace, &kFreeTypeKey, hold, ReleaseFreeType) ==
              CAIRO_STATUS_SUCCESS) {
        mFromFile = true;
        return;
      }
      // The user data was not attached, so ReleaseFreeType will not run and the hold is freed
      // below instead.
      cairo_font_face_destroy(mFace);
      mFace = nullptr;
    }
    if (hold->face)
      FT_Done_Face(hold->face);
    if (hold->library)
      FT_Done_FreeType(hold->library);
    delete hold;
  }
  mFace = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

Typeface::~Typeface() { cairo_font_face_destroy(mFace); }

void DrawText(cairo_t* cr, const Typeface& face, const char* text, double sizePts, double x, double baseline,
              ETextAlign align, const Colour& colour, double tracking) {
  cairo_save(cr);
  cairo_set_font_face(cr, face.Face());
  cairo_set_font_size(cr, sizePts);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  // Unhinted metrics keep advances unrounded, so the measured width matches the drawn glyphs.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);

  // Width adds each byte's advance plus tracking between letters only: advances 6 and 7 with
  // tracking 0.4 give 13.4.
  const size_t n = std::strlen(text);
  double width = 0.0;
  char one[2] = {0, 0};
  for (size_t i = 0; i < n; ++i) {
    cairo_text_extents_t e;
    one[0] = text[i];
    cairo_text_extents(cr, one, &e);
    width += e.x_advance + (i + 1 < n ? tracking : 0.0);
  }
  double pen = x;
  if (align == ETextAlign::Centre)
    pen -= 0.5 * width;
  else if (align == ETextAlign::Right)
    pen -= width;

  SetColour(cr, colour);
  if (tracking == 0.0) {
    // Whole string: keeps the font's kerning.
    cairo_move_to(cr, pen, baseline);
    cairo_show_text(cr, text);
  } else {
    for (size_t i = 0; i < n; ++i) {
      cairo_text_extents_t e;
      one[0] = text[i];
      cairo_text_extents(cr, one, &e);
      cairo_move_to(cr, pen, baseline);
      cairo_show_text(cr, one);
      pen += e.x_advance + tracking;
    }
  }
  cairo_restore(cr);
}

// Corners run clockwise in Cairo's y-down space from the top-right; the new sub-path keeps any
// current point from being joined on.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  const double d = 3.14159265358979323846 / 180.0;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -90 * d, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, 90 * d);
  cairo_arc(cr, x + r, y + h - r, r, 90 * d, 180 * d);
  cairo_arc(cr, x + r, y + r, r, 180 * d, 270 * d);
  cairo_close_path(cr);
}

bool WritePng(cairo_surface_t* surface, const std::string& path) {
  // Flushing makes pending drawing reach the image data before it is encoded.
  cairo_surface_flush(surface);
  return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace umbergrove::art
