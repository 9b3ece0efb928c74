/*
 * Draws each editor bitmap with Cairo. DrawBitmap looks up the bitmap's spec, derives its scaled
 * file name and hands RenderBitmap a callback that picks one drawing routine per frame. Frame 1 is
 * the lit or pressed state of the two-state switches; knob strips get one frame per pointer angle.
 * The cap helpers are layered as shadow, gradient fill, then rim, so each paints over the one
 * before. Colours are fixed and the brushed texture comes from a fixed integer sequence, so the
 * pictures depend only on the layout table and the typeface.
 */
#include "Artwork.h"

#include <cmath>
#include <cstdint>

#include "ArtStyle.h"

namespace umbergrove::art {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double Rad(double deg) { return deg * kPi / 180.0; }

// Warm umber greys, one amber accent for everything that is lit.
const Colour kPanelTop = Rgb(47, 42, 38);
const Colour kPanelBottom = Rgb(27, 25, 23);
const Colour kPlateFill = Rgb(255, 240, 220, 0.035);
const Colour kPlateEdge = Rgb(0, 0, 0, 0.45);
const Colour kPlateHighlight = Rgb(255, 240, 220, 0.07);
const Colour kCaption = Rgb(214, 204, 190);
const Colour kTitle = Rgb(240, 232, 220);
const Colour kAccent = Rgb(244, 166, 62);
const Colour kBypassLit = Rgb(255, 96, 58);
const Colour kUnlitMark = Rgb(150, 141, 131);
const Colour kGroove = Rgb(11, 10, 9);
const Colour kPointer = Rgb(246, 240, 230);

// Cap surfaces: lit from above; a pressed cap is lit from below.
void FillCapGradient(cairo_t* cr, double top, double bottom, bool pressed) {
  // Unpressed runs from light at the top to dark below; pressed starts dark and ends mid-grey, so
  // the cap looks sunk. The fill keeps the path, and callers clear it before building the rim.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
  const Colour hi = Rgb(86, 80, 74), lo = Rgb(42, 39, 36);
  const Colour& a = pressed ? lo : hi;
  const Colour& b = pressed ? Rgb(62, 58, 54) : lo;
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
}

// A thin rim: light on top, dark below.
void StrokeRim(cairo_t* cr, double top, double bottom, double width) {
  // The stroke consumes the path. Passing top below bottom flips the gradient, which is how cut-in
  // edges get their light from below.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.96, 0.9, 0.22);
  cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.96, 0.9, 0.04);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.55);
  cairo_set_source(cr, p);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_pattern_destroy(p);
}

// A soft round shadow under a cap.
void SoftShadow(cairo_t* cr, double cx, double cy, double r, double alpha) {
  // Full alpha out to 60% of the radius, fading to nothing at r.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// The halo of a lit mark.
void Glow(cairo_t* cr, double cx, double cy, double r, const Colour& c, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// A rounded-square push cap centred at (cx, cy), pressed when on.
void SquareCap(cairo_t* cr, double cx, double cy, double size, double radius, bool on) {
  // The shadow sits 0.8 lower and reaches 1.6 beyond the cap's edge.
  SoftShadow(cr, cx, cy + 0.8, 0.5 * size + 1.6, 0.55);
  const double x = cx - 0.5 * size, y = cy - 0.5 * size;
  RoundedRect(cr, x, y, size, size, radius);
  FillCapGradient(cr, y, y + size, on);
  // Drops the preserved outer outline; the rim path is inset by half its 0.7 width so the stroke
  // stays inside the cap.
  cairo_new_path(cr);
  RoundedRect(cr, x + 0.35, y + 0.35, size - 0.7, size - 0.7, radius - 0.35);
  StrokeRim(cr, y, y + size, 0.7);
}

// ---- Background --------------------------------------------------------

// A fixed pattern of faint horizontal strokes, so the panel reads as brushed
// metal. Same every run: a small integer hash, no random source.
void BrushedTexture(cairo_t* cr, double w, double h) {
  uint32_t state = 0x9e3779b9u;
  cairo_set_line_width(cr, 0.5);
  for (double y = 0.25; y < h; y += 0.5) {
    // A linear congruential step modulo 2^32. The top 24 bits give v in [0, 1), so alpha stays in
    // [0.012, 0.03), and the low bit picks a light or a dark stroke.
    state = state * 1664525u + 1013904223u;
    const double v = double(state >> 8) / double(1u << 24);
    const bool light = (state & 1u) != 0;
    cairo_set_source_rgba(cr, light ? 1 : 0, light ? 0.95 : 0, light ? 0.9 : 0, 0.012 + 0.018 * v);
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, w, y);
    cairo_stroke(cr);
  }
}

void Plate(cairo_t* cr, double x, double y, double w, double h) {
  // The highlight below is inset by the 7-point corner radius, so it runs only along the straight
  // part of the bottom edge, 0.9 below it.
  RoundedRect(cr, x, y, w, h, 7);
  SetColour(cr, kPlateFill);
  cairo_fill_preserve(cr);
  SetColour(cr, kPlateEdge);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // Light catches the plate's lower edge: it reads as recessed.
  cairo_move_to(cr, x + 7, y + h + 0.9);
  cairo_line_to(cr, x + w - 7, y + h + 0.9);
  SetColour(cr, kPlateHighlight);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// The product's emblem: a wave with its octave below, the lower one lit.
void Emblem(cairo_t* cr, double x, double y, double w, double h) {
  const double mid = y + 0.5 * h;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The grey wave makes two cycles at 0.22 of the height; the accent wave makes one cycle, half
  // the frequency, at 0.45. Each is 65 points joined by lines.
  for (int octave = 0; octave < 2; ++octave) {
    const double cycles = octave == 0 ? 2.0 : 1.0;
    const double amp = octave == 0 ? 0.22 * h : 0.45 * h;
    for (int i = 0; i <= 64; ++i) {
      const double t = i / 64.0;
      const double px = x + t * w, py = mid - amp * std::sin(2 * kPi * cycles * t);
      if (i == 0)
        cairo_move_to(cr, px, py);
      else
        cairo_line_to(cr, px, py);
    }
    SetColour(cr, octave == 0 ? Rgb(150, 141, 131, 0.8) : kAccent);
    cairo_set_line_width(cr, octave == 0 ? 1.0 : 1.6);
    cairo_stroke(cr);
  }
}

// Maps the caption alignment one to one; anything not Left or Right centres.
ETextAlign ToTextAlign(ECaptionAlign a) {
  return a == ECaptionAlign::Left ? ETextAlign::Left
                                  : (a == ECaptionAlign::Right ? ETextAlign::Right : ETextAlign::Centre);
}

// Paints in a fixed order, each layer over the last: gradient, texture, vignette, outer edge,
// title and emblem, display bezel, section plates, maker's mark, then one caption per control row.
void DrawBackground(cairo_t* cr, const Typeface& face, double w, double h) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(p, 0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
  cairo_pattern_add_color_stop_rgb(p, 1, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  BrushedTexture(cr, w, h);

  // Darker towards the edges.
  p = cairo_pattern_create_radial(0.5 * w, 0.45 * h, 0.3 * h, 0.5 * w, 0.45 * h, 0.75 * h);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.35);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);

  // Outer edge of the panel.
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_set_source_rgba(cr, 1, 0.95, 0.9, 0.06);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  const Rect s = kSpectrumBounds;
  // The title and the emblem sit above the display, placed from its bounds, so they follow it if
  // the layout moves.
  DrawText(cr, face, "Umbergrove", 19, s.L - 1, s.T - 10, ETextAlign::Left, kTitle, 0.4);
  Emblem(cr, s.R - 34, s.T - 23, 32, 12);

  // The display's bezel; the display itself is black.
  RoundedRect(cr, s.L - 5, s.T - 5, s.W() + 10, s.H() + 10, 6);
  SetColour(cr, Rgb(12, 11, 10));
  cairo_fill(cr);
  // This outline sits half a point outside the bezel fill, so the rim hugs its edge.
  RoundedRect(cr, s.L - 5.5, s.T - 5.5, s.W() + 11, s.H() + 11, 6.5);
  StrokeRim(cr, s.T - 5.5, s.B + 5.5, 1.0);
  cairo_rectangle(cr, s.L, s.T, s.W(), s.H());
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);

  // The sub-bass section and the output section.
  Plate(cr, 12, 218, w - 24, 134);
  // The output plate stops short of the corner resizer.
  Plate(cr, 146, 358, w - 158, h - kCornerResizerSize - 2 - 358);

  // The maker's mark, set into the free corner of the panel.
  DrawText(cr, face, "Brackfern", 15, 26, 410, ETextAlign::Left, Rgb(0, 0, 0, 0.5), 2.2);
  DrawText(cr, face, "Brackfern", 15, 26, 409.4, ETextAlign::Left, Rgb(150, 138, 124), 2.2);

  // Each control row gets its caption at the anchor CaptionFor chooses.
  for (int row = 0; row < kNumControlRows; ++row) {
    const CaptionPlace c = CaptionFor(EControlRow(row));
    DrawText(cr,
             face,
             kControls[row].caption,
             kCaptionSizePts,
             c.x,
             c.baseline,
             ToTextAlign(c.align),
             kCaption,
             0.2);
  }
}

// ---- Switches ------------------------------------------------------------

void DrawSmallButton(cairo_t* cr, double w, double h, bool on) {
  const double cx = 0.5 * w, cy = 0.5 * h;
  // A 13.5-point cap with a lamp dot of radius 2.6, amber and glowing only when on.
  SquareCap(cr, cx, cy, 13.5, 3.2, on);
  if (on)
    Glow(cr, cx, cy, 6.5, kAccent, 0.55);
  cairo_arc(cr, cx, cy, 2.6, 0, 2 * kPi);
  SetColour(cr, on ? Rgb(255, 196, 110) : Rgb(48, 36, 28));
  cairo_fill_preserve(cr);
  SetColour(cr, on ? kAccent : Rgb(0, 0, 0, 0.6));
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
}

void DrawPolarityButton(cairo_t* cr, double w, double h, bool on) {
  const double cx = 0.5 * w, cy = 0.5 * h;
  SquareCap(cr, cx, cy, 13.5, 3.2, on);
  if (on)
    Glow(cr, cx, cy, 7.5, kAccent, 0.4);
  // The polarity sign: a ring crossed by a slash from lower left to upper right, 4.4 points each
  // way from centre.
  const Colour& mark = on ? kAccent : kUnlitMark;
  SetColour(cr, mark);
  cairo_set_line_width(cr, 1.2);
  cairo_arc(cr, cx, cy, 3.3, 0, 2 * kPi);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx - 4.4, cy + 4.4);
  cairo_line_to(cr, cx + 4.4, cy - 4.4);
  cairo_stroke(cr);
}

// Mono shows one ring; stereo shows two overlapping rings 3.6 either side of centre, plus a glow.
void DrawModeButton(cairo_t* cr, double w, double h, bool stereo) {
  const double cx = 0.5 * w, cy = 0.5 * h;
  SquareCap(cr, cx, cy, 27, 5, stereo);
  const Colour& mark = stereo ? kAccent : kUnlitMark;
  cairo_set_line_width(cr, 1.5);
  if (stereo) {
    Glow(cr, cx, cy, 13, kAccent, 0.3);
    SetColour(cr, mark);
    cairo_arc(cr, cx - 3.6, cy, 5.2, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_arc(cr, cx + 3.6, cy, 5.2, 0, 2 * kPi);
    cairo_stroke(cr);
  } else {
    SetColour(cr, mark);
    cairo_arc(cr, cx, cy, 5.2, 0, 2 * kPi);
    cairo_stroke(cr);
  }
}

void DrawBypassButton(cairo_t* cr, double w, double h, bool bypassed) {
  const double cx = 0.5 * w, cy = 0.5 * h, r = 12.2;
  SoftShadow(cr, cx, cy + 1, r + 2, 0.6);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  FillCapGradient(cr, cy - r, cy + r, bypassed);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r - 0.35, 0, 2 * kPi);
  StrokeRim(cr, cy - r, cy + r, 0.7);
  if (bypassed)
    Glow(cr, cx, cy, 11, kBypassLit, 0.45);
  // The power mark: an open ring with a stem through its gap.
  SetColour(cr, bypassed ? kBypassLit : kUnlitMark);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // In y-down coordinates -90 degrees points up, so the arc from -60 to 240 degrees leaves a
  // 60-degree gap centred at the top; the stem below passes through it.
  cairo_arc(cr, cx, cy + 0.5, 5.4, Rad(-60), Rad(240));
  cairo_stroke(cr);
  cairo_move_to(cr, cx, cy - 6.2);
  cairo_line_to(cr, cx, cy - 0.8);
  cairo_stroke(cr);
}

// ---- Slider ----------------------------------------------------------------

// The handle travels along the track's top row; its centre runs from half a
// handle in from the left to half a handle in from the right.
void DrawSliderTrack(cairo_t* cr, double w, double h) {
  // The track's geometry comes from the handle's frame, so the scale spans exactly the positions
  // the handle's centre can reach: a 20-point handle gives x0 = 10 and x1 = w - 10.
  const BitmapSpec& handle = kBitmaps[kSliderHandleBitmap];
  const double half = 0.5 * FrameWidthPts(handle);
  const double cy = 0.5 * FrameHeightPts(handle);
  const double x0 = half, x1 = w - half;

  // Scale marks under the groove, longer at the ends and in the middle.
  cairo_set_line_width(cr, 0.8);
  // Eleven marks at tenths of the travel; those at 0, 5 and 10 are longer and lighter.
  for (int i = 0; i <= 10; ++i) {
    const double x = x0 + (x1 - x0) * i / 10.0;
    const bool major = i == 0 || i == 5 || i == 10;
    cairo_move_to(cr, x, cy + 4.1);
    cairo_line_to(cr, x, cy + (major ? 6.1 : 5.4));
    SetColour(cr, major ? Rgb(150, 140, 128) : Rgb(104, 97, 90));
    cairo_stroke(cr);
  }

  RoundedRect(cr, x0 - 3, cy - 2.5, x1 - x0 + 6, 5, 2.5);
  SetColour(cr, kGroove);
  cairo_fill(cr);
  RoundedRect(cr, x0 - 3.4, cy - 2.9, x1 - x0 + 6.8, 5.8, 2.9);
  StrokeRim(cr, cy + 3, cy - 3, 0.8); // lit from below: a cut into the panel
}

void DrawSliderHandle(cairo_t* cr, double w, double h) {
  // A round cap with a vertical amber line across its middle.
  const double cx = 0.5 * w, cy = 0.5 * h, r = 7.3;
  SoftShadow(cr, cx, cy + 0.9, r + 1.4, 0.65);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  FillCapGradient(cr, cy - r, cy + r, false);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r - 0.35, 0, 2 * kPi);
  StrokeRim(cr, cy - r, cy + r, 0.7);
  SetColour(cr, kAccent);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx, cy - 4.2);
  cairo_line_to(cr, cx, cy + 4.2);
  cairo_stroke(cr);
}

// ---- Knobs -------------------------------------------------------------------

void DrawKnob(cairo_t* cr, EBitmap which, int frame, int frames) {
  const KnobFace k = KnobFaceFor(which);
  const bool small = which == kSmallKnobBitmap;
  // Cairo angles grow clockwise from +x, so subtracting 90 turns "clockwise from up" into Cairo's
  // frame. The start is -225 (lower left); the last frame's +135 maps to 45 (lower right).
  const double start = Rad(-90 - 0.5 * kKnobSweepDeg);
  const double angle = Rad(-90 + KnobAngleDeg(frame, frames));

  // The value ring: a dark track, lit from the start up to the value.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, small ? 1.8 : 2.6);
  cairo_arc(cr, k.cx, k.cy, k.ringR, start, start + Rad(kKnobSweepDeg));
  SetColour(cr, kGroove);
  cairo_stroke(cr);
  // Both knobs on the larger strip are levels in dB with 0 dB at the top:
  // their ring lights from the top. The smaller strip's from the start.
  const double origin = small ? start : Rad(-90);
  // Lights from the origin to the pointer, clockwise or back counter-clockwise. At the origin no
  // arc is added and the stroke below draws nothing, e.g. the small knob's first frame or a large
  // knob pointing straight up.
  if (angle > origin + 1e-9)
    cairo_arc(cr, k.cx, k.cy, k.ringR, origin, angle);
  else if (angle < origin - 1e-9)
    cairo_arc_negative(cr, k.cx, k.cy, k.ringR, origin, angle);
  SetColour(cr, kAccent);
  cairo_stroke(cr);

  SoftShadow(cr, k.cx, k.cy + 1.0, k.bodyR + (small ? 1.4 : 2.2), 0.7);
  cairo_arc(cr, k.cx, k.cy, k.bodyR, 0, 2 * kPi);
  FillCapGradient(cr, k.cy - k.bodyR, k.cy + k.bodyR, false);
  cairo_new_path(cr);
  cairo_arc(cr, k.cx, k.cy, k.bodyR - 0.35, 0, 2 * kPi);
  StrokeRim(cr, k.cy - k.bodyR, k.cy + k.bodyR, 0.7);
  // An inner disc at 0.72 of the cap's radius with the pressed gradient and a flipped rim reads as
  // a raised step.
  if (!small) {
    // A stepped top on the larger knob.
    const double r = k.bodyR * 0.72;
    cairo_arc(cr, k.cx, k.cy, r, 0, 2 * kPi);
    FillCapGradient(cr, k.cy - r, k.cy + r, true);
    cairo_new_path(cr);
    cairo_arc(cr, k.cx, k.cy, r, 0, 2 * kPi);
    StrokeRim(cr, k.cy + r, k.cy - r, 0.5);
  }

  // A pointer at angle a, clockwise from up, points along (sin a, -cos a) in y-down space: 90
  // degrees gives (1, 0), to the right.
  const double dx = std::sin(Rad(KnobAngleDeg(frame, frames)));
  const double dy = -std::cos(Rad(KnobAngleDeg(frame, frames)));
  cairo_move_to(cr, k.cx + dx * k.pointerIn, k.cy + dy * k.pointerIn);
  cairo_line_to(cr, k.cx + dx * k.pointerOut, k.cy + dy * k.pointerOut);
  cairo_set_line_width(cr, small ? 1.4 : 2.0);
  SetColour(cr, kPointer);
  cairo_stroke(cr);
}

} // namespace

// Writes to outDir joined with the scaled file name; the result is RenderBitmap's, false when the
// context failed or the PNG could not be written.
bool DrawBitmap(EBitmap which, const Typeface& face, const std::string& outDir) {
  const BitmapSpec& spec = kBitmaps[which];
  const std::string path = outDir + "/" + ScaledFileName(spec);
  return RenderBitmap(spec, path, [&](cairo_t* cr, int frame, double w, double h) {
    // Single-frame bitmaps only see frame 0, so they never draw their on state.
    const bool on = frame == 1;
    switch (which) {
    case kBackgroundBitmap:
      DrawBackground(cr, face, w, h);
      break;
    case kBypassBtnBitmap:
      DrawBypassButton(cr, w, h, on);
      break;
    case kSmallBtnBitmap:
      DrawSmallButton(cr, w, h, on);
      break;
    case kModeBtnBitmap:
      DrawModeButton(cr, w, h, on);
      break;
    case kPolBtnBitmap:
      DrawPolarityButton(cr, w, h, on);
      break;
    case kSliderHandleBitmap:
      DrawSliderHandle(cr, w, h);
      break;
    case kSliderTrackBitmap:
      DrawSliderTrack(cr, w, h);
      break;
    case kTrimKnobBitmap:
    case kSmallKnobBitmap:
      DrawKnob(cr, which, frame, spec.frames);
      break;
    // The count is not a bitmap: its frames stay transparent.
    case kNumBitmaps:
      break;
    }
  });
}

} // namespace umbergrove::art
